// Ambient sound: one of four clips, picked at random, over the audio source beside it, the first as
// soon as game time moves and then every 3 to 10 seconds of game time (so none while the game is
// frozen). Clips may overlap.
#pragma once

#include <vector>

#include "platform/audio_clip.h"
#include "platform/component.h"

namespace splitrace::vehicles {

class ZididozSoundController : public platform::Component {
public:
    static constexpr int clip_choices = 4;
    static constexpr float min_interval = 3.0f;   // seconds of game time
    static constexpr float max_interval = 10.0f;

    std::vector<platform::SharedClip> ZididozSounds;  // set by the scene; at least four

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    float timeNextRing = 0.0f;  // seconds of game time
};

}  // namespace splitrace::vehicles
