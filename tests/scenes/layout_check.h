// What a player would call a mess on the screen: two shown widgets of a canvas lying over each
// other, or a text that does not fit its box even at the smallest size the window draws text at.
// A widget hidden under a panel that takes the presses over it is not shown; a panel and what it
// holds or what stands wholly on it are meant to lie over each other; bare containers and empty
// labels draw nothing.
#pragma once

#include <string>
#include <vector>

#include "platform/math.h"
#include "platform/renderer.h"
#include "platform/text_label.h"

namespace splitrace::scenes::testing {

// Widths of text in the game's font, as the window measures it.
class TextMeasure {
public:
    TextMeasure();
    ~TextMeasure();
    TextMeasure(const TextMeasure&) = delete;
    TextMeasure& operator=(const TextMeasure&) = delete;
    // The widest line of `text` at `pixels` high.
    float width(const std::string& text, float pixels) const;

private:
    struct Font;
    Font* font_;
};

// The smallest text the window draws, in pixels (the drawing's own floor).
inline constexpr float smallest_text = 12.0f;

// The size in pixels that the window draws a label's text at: most of its box's height, shared
// among its lines, no bigger than the font's atlas, shrunk until its widest line fits, never under
// the smallest. Zero for a label no canvas of the frame shows.
float label_text_size(const platform::FrameView& frame, platform::Vec2 screen_size, const platform::TextLabel& label,
                      const TextMeasure& measure);

// One line per fault: the two widgets that overlap, or the text that overflows, and by how much.
std::vector<std::string> layout_faults(const platform::FrameView& frame, platform::Vec2 screen_size,
                                       const TextMeasure& measure);

}  // namespace splitrace::scenes::testing
