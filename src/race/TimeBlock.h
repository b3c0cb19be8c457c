// A player's lap times on the HUD: this lap, the last and the best of the race, in one label, as
// many of them as the label holds at the screen's size, since a half of a phone has little room:
// three lines; or this lap over the last and the best side by side; or all three on one line; or
// this lap and the best. A line needs the window's smallest text height, and a character about the
// width of a digit at that height. Reads the timer, writes only its label.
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

    static constexpr float line_pixels = 12.0f;  // the smallest text the window draws
    static constexpr float char_pixels = 7.6f;   // a digit at that size, the widest character shown

    // The times as the label shows them now.
    void write();

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override { write(); }
};

}  // namespace splitrace::race
