// A player's lap times on the HUD: this lap, the last and the best of the race, in one label, as
// many of them as the label holds at the screen's size, since a half of a phone has little room.
// Three lines where they can be read; else this lap over the last for a few seconds after each lap
// and the best the rest of the time; or one line. Lines of a readable height come first, then the
// window's smallest text; a character is taken as wide as a digit. Reads the timer, writes only its
// label.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class TextLabel;
}

namespace splitrace::race {

class LapTimer;

class TimeBlock : public platform::Component {
public:
    race::LapTimer* Timer = nullptr;
    int Racer = 0;  // whose times: 0 player 1, 1 player 2
    platform::TextLabel* Shower = nullptr;

    static constexpr float readable_pixels = 16.0f;  // a line easily read
    static constexpr float line_pixels = 12.0f;      // the smallest text the window draws
    static constexpr float char_pixels = 7.6f;       // a digit at 12 px, the widest character shown
    static constexpr int last_shown_steps = 250;     // physics steps the last lap shows after a lap, 5 s

    // The times as the label shows them now.
    void write();

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override { write(); }
};

}  // namespace splitrace::race
