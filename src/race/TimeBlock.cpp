#include "race/TimeBlock.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include "platform/canvas.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "race/LapTimer.h"

namespace splitrace::race {

namespace {

// "Lap 0:12.34" and the like into `out`; "-:--.--" before the first lap.
void time_text(char (&out)[24], const char* prefix, int steps, bool known) {
    if (known) LapTimer::format_into(out, sizeof out, prefix, steps);
    else std::snprintf(out, sizeof out, "%s-:--.--", prefix);
}

}  // namespace

void TimeBlock::write() {
    if (!Timer || !Shower || Racer < 0 || Racer > 1) return;
    const LapTimer::Record& r = Timer->record(LapTimer::Racer(Racer));
    char lap[24], last[24], best[24];
    time_text(lap, "Lap ", r.finished ? r.last() : r.current, true);
    time_text(last, "Last ", r.last(), !r.laps.empty());
    time_text(best, "Best ", r.best(), !r.laps.empty());

    // The label's room in pixels, on its canvas's share of the screen.
    const platform::CanvasTransform canvas = platform::canvas_transform_of(*Shower);
    const platform::Vec2 room = (Shower->anchor_max - Shower->anchor_min) * (canvas.viewport_max - canvas.viewport_min) *
                                platform::screen(engine()).size();
    const auto lines_at = [&](float pixels) { return int((room.y + 1.0f) / pixels); };
    const auto fits = [&](std::size_t chars, float pixels) {
        return float(chars) * char_pixels * pixels / line_pixels <= room.x * 0.95f;
    };
    const std::size_t longest = std::max({std::strlen(lap), std::strlen(last), std::strlen(best)});
    // With two lines, the second tells the lap just driven for a while, then the best.
    const char* second = !r.laps.empty() && !r.finished && r.current < last_shown_steps ? last : best;

    char text[96];
    if (lines_at(readable_pixels) >= 3 && fits(longest, readable_pixels))
        std::snprintf(text, sizeof text, "%s\n%s\n%s", lap, last, best);
    else if (lines_at(readable_pixels) >= 2 && fits(longest, readable_pixels))
        std::snprintf(text, sizeof text, "%s\n%s", lap, second);
    else if (lines_at(line_pixels) >= 3 && fits(longest, line_pixels))
        std::snprintf(text, sizeof text, "%s\n%s\n%s", lap, last, best);
    else if (lines_at(line_pixels) >= 2 && fits(longest, line_pixels))
        std::snprintf(text, sizeof text, "%s\n%s", lap, second);
    else if (fits(std::strlen(lap) + 2 + std::strlen(last) + 2 + std::strlen(best), line_pixels))
        std::snprintf(text, sizeof text, "%s  %s  %s", lap, last, best);
    else if (fits(std::strlen(lap) + 2 + std::strlen(second), line_pixels))
        std::snprintf(text, sizeof text, "%s  %s", lap, second);
    else
        std::snprintf(text, sizeof text, "%s", lap);
    // Assigned into the room the label already has: a steady frame allocates nothing.
    Shower->text.assign(text);
}

const platform::TypeInfo& TimeBlock::type_info() const {
    static const platform::TypeInfo info = platform::describe<TimeBlock>("TimeBlock")
                                               .field("Timer", &TimeBlock::Timer)
                                               .field("Racer", &TimeBlock::Racer)
                                               .field("Shower", &TimeBlock::Shower);
    return info;
}

}  // namespace splitrace::race
