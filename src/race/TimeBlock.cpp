#include "race/TimeBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>

#include "platform/canvas.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "race/LapTimer.h"

namespace splitrace::race {

namespace {

// "Lap 0:12.34" and the like into `out`; "Best --" before the first lap, which small text keeps.
void time_text(char (&out)[24], const char* prefix, int steps, bool known) {
    if (known) LapTimer::format_into(out, sizeof out, prefix, steps);
    else std::snprintf(out, sizeof out, "%s--", prefix);
}

}  // namespace

void TimeBlock::write() {
    if (!Timer || !Shower || Racer < 0 || Racer > 1) return;
    const LapTimer::Record& r = Timer->record(LapTimer::Racer(Racer));
    char lap[24], last[24], best[24];
    time_text(lap, "Lap ", r.finished ? r.last() : r.current, true);
    time_text(last, "Last ", r.last(), !r.laps.empty());
    time_text(best, "Best ", r.best(), !r.laps.empty());
    // With two, the second tells the lap just driven for a while, then the best.
    const char* second = !r.laps.empty() && !r.finished && r.current < last_shown_steps ? last : best;

    // The label's room in layout pixels, on its canvas's share of the screen: what is readable
    // depends on how large the text looks, not on how many of a dense screen's pixels draw it.
    const platform::CanvasTransform canvas = platform::canvas_transform_of(*Shower);
    const platform::Screen& screen = platform::screen(engine());
    const platform::Vec2 room = (Shower->anchor_max - Shower->anchor_min) * (canvas.viewport_max - canvas.viewport_min) *
                                screen.size() / screen.pixel_ratio();
    // The size the text is drawn at: its lines share the drawn height, and the longest line fits the width.
    const auto size = [&](int lines, std::size_t chars) {
        return std::min(room.y * drawn_share / float(lines), room.x * 0.95f * line_pixels / (float(chars) * char_pixels));
    };
    const std::size_t longest = std::max({std::strlen(lap), std::strlen(last), std::strlen(best)});
    const std::size_t two = std::max(std::strlen(lap), std::strlen(second));
    // The most times that can be read, else the largest text: this lap alone. Put together in
    // the room the label already has: a steady frame allocates nothing, and prints nothing twice.
    std::string& text = Shower->text;
    const auto put = [&](std::initializer_list<const char*> parts, const char* between) {
        text.clear();
        for (const char* part : parts) {
            if (!text.empty()) text += between;
            text += part;
        }
    };
    if (size(3, longest) >= readable_pixels)
        put({lap, last, best}, "\n");
    else if (size(2, two) >= readable_pixels)
        put({lap, second}, "\n");
    else if (size(1, std::strlen(lap) + 2 + std::strlen(last) + 2 + std::strlen(best)) >= readable_pixels)
        put({lap, last, best}, "  ");
    else if (size(1, std::strlen(lap) + 2 + std::strlen(second)) >= readable_pixels)
        put({lap, second}, "  ");
    else
        put({lap}, "");
}

const platform::TypeInfo& TimeBlock::type_info() const {
    static const platform::TypeInfo info = platform::describe<TimeBlock>("TimeBlock")
                                               .field("Timer", &TimeBlock::Timer)
                                               .field("Racer", &TimeBlock::Racer)
                                               .field("Shower", &TimeBlock::Shower);
    return info;
}

}  // namespace splitrace::race
