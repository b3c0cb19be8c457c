// The music setting: every frame it applies "Music" to the music source and to both players'
// music toggles; a toggle flipped by the player stores its state through DisablMusic and takes
// effect on the next frame. No key at all means the music plays.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class AudioSource;
class Toggle;
}  // namespace splitrace::platform

namespace splitrace::menus {

class musiccontroller : public platform::Component {
public:
    platform::AudioSource* source = nullptr;
    platform::Toggle* togP2 = nullptr;  // player 2's music toggle
    platform::Toggle* togP1 = nullptr;  // player 1's music toggle

    // The toggles pass their new state: true (toggle on) stores "Playing", false stores "Muted".
    void DisablMusic(bool muted);

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    // Scripts and buttons pass ints: 0 is false, anything else true.
    void disabl_music_flag(int on) { DisablMusic(on != 0); }
};

}  // namespace splitrace::menus
