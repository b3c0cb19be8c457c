// A player's lap times on the HUD: this lap, the last and the best of the race, in one label, as
// many of them as can be read at the screen's size, since a half of a phone has little room. Three
// lines where they fit at a readable size; else this lap over the last for a few seconds after each
// lap and the best the rest of the time; else one line of them; else this lap alone, as large as
// the label allows. The size is worked out as the label is drawn (its lines share most of its
// height, its longest line fits its width, a character taken as wide as a digit). Reads the timer,
// writes only its label.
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

    // Sizes in layout pixels (the screen's pixels over its pixel ratio).
    static constexpr float readable_pixels = 15.0f;  // text easily read: at least this, where it can be
    static constexpr float drawn_share = 0.8f;       // of a label's height its lines are drawn in
    static constexpr float line_pixels = 12.0f;      // a text size, and
    static constexpr float char_pixels = 7.6f;       // a digit's width at that size, the widest character shown
    static constexpr int last_shown_steps = 250;     // physics steps the last lap shows after a lap, 5 s

    // The times as the label shows them now.
    void write();

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override { write(); }
};

}  // namespace splitrace::race
