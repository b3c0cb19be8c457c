/*
 * Measures texts with stb_truetype and searches a frame's canvases for texts that overflow and
 * widgets that overlap. TextMeasure loads the font once and is then passed to the other functions,
 * which turn canvas fractions into pixels through the viewport and screen size. The fault search
 * keeps the widgets that draw something, marks the hidden ones, then compares the rest pairwise.
 * It relies on each view listing its widgets in drawing order, earliest first.
 */
#include "layout_check.h"

#include <stb/stb_truetype.h>

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <sstream>
#include <stdexcept>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/dropdown.h"
#include "platform/progress_bar.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "platform/touch_control.h"
#include "platform/widget.h"

namespace splitrace::scenes::testing {

// The stbtt_fontinfo points into bytes, so bytes must not be resized or freed while info is in
// use.
struct TextMeasure::Font {
    std::vector<unsigned char> bytes;
    stbtt_fontinfo info;
};

TextMeasure::TextMeasure() : font_(new Font) {
    std::ifstream in(SPLITRACE_FONT, std::ios::binary);
    font_->bytes.assign(std::istreambuf_iterator<char>(in), {});
    // A file that cannot be opened yields no bytes, so the empty test catches it before stb reads
    // the data.
    if (font_->bytes.empty() || !stbtt_InitFont(&font_->info, font_->bytes.data(), 0))
        throw std::runtime_error("cannot read the game's font " SPLITRACE_FONT);
}

// Defined here because Font is complete only in this file, and delete needs the whole type.
TextMeasure::~TextMeasure() { delete font_; }

// Sums unkerned advances, scaled from font units. For lines of 30 and 10 px it returns 30; the
// last line has no line break to close it, so the return compares it.
float TextMeasure::width(const std::string& text, float pixels) const {
    const float scale = stbtt_ScaleForPixelHeight(&font_->info, pixels);
    float widest = 0.0f, line = 0.0f;
    for (unsigned char c : text) {  // the game's texts are plain ASCII
        if (c == '\n') {
            widest = std::max(widest, line);
            line = 0.0f;
            continue;
        }
        int advance = 0, bearing = 0;
        stbtt_GetCodepointHMetrics(&font_->info, c, &advance, &bearing);
        line += float(advance) * scale;
    }
    return std::max(widest, line);
}

namespace {

using platform::Vec2;
using platform::Widget;

// Edges count as inside, so a widget flush with its panel's border is still contained.
struct Box {
    Vec2 min, max;  // pixels along the canvas's own axes
    Vec2 size() const { return max - min; }
    bool contains(Vec2 p) const { return p.x >= min.x && p.x <= max.x && p.y >= min.y && p.y <= max.y; }
};

// Null means a kind of widget without text; an empty text still gives a pointer, so callers test
// for both.
const std::string* text_of(const Widget& w) {
    if (auto* label = dynamic_cast<const platform::TextLabel*>(&w)) return &label->text;
    if (auto* button = dynamic_cast<const platform::Button*>(&w)) return &button->text;
    return nullptr;
}

// What the window draws something for.
bool draws(const Widget& w) {
    if (auto* label = dynamic_cast<const platform::TextLabel*>(&w)) return !label->text.empty() || w.blocks_presses;
    return w.blocks_presses || dynamic_cast<const platform::Button*>(&w) || dynamic_cast<const platform::Toggle*>(&w) ||
           dynamic_cast<const platform::Dropdown*>(&w) || dynamic_cast<const platform::ProgressBar*>(&w) ||
           w.object().get<platform::TouchControl>();
}

// The climb starts at inner's own object, so a widget holds itself, and two widgets on one object
// hold each other.
bool holds(const Widget& outer, const Widget& inner) {
    for (const platform::SceneObject* o = &inner.object(); o; o = o->parent())
        if (o == &outer.object()) return true;
    return false;
}

std::string fmt(float v) {
    char text[16];
    std::snprintf(text, sizeof text, "%.0f", v);
    return text;
}

}  // namespace

float label_text_size(const platform::FrameView& frame, Vec2 screen_size, const platform::TextLabel& label,
                      const TextMeasure& measure) {
    constexpr float atlas = 48.0f;  // the window's font atlas; text is scaled down from it, never up
    for (const platform::CanvasView& view : frame.canvases) {
        if (std::find(view.widgets.begin(), view.widgets.end(), &label) == view.widgets.end()) continue;
        const Vec2 canvas_px = (view.transform.viewport_max - view.transform.viewport_min) * screen_size;
        const Vec2 box = (label.shown_max() - label.shown_min()) * canvas_px;
        const float lines = 1.0f + float(std::count(label.text.begin(), label.text.end(), '\n'));
        float size = std::min(box.y * 0.8f / lines, atlas);
        // Width grows in proportion to size, so one measurement at atlas size is enough. In a
        // 200x40 px box, one line gets 40 * 0.8 = 32; if it is 300 wide at 48, it shrinks to 48 *
        // 200 * 0.95 / 300 = 30.4. An empty text skips the division.
        if (const float wide = measure.width(label.text, atlas); wide > 0.0f) size = std::min(size, atlas * box.x * 0.95f / wide);
        return std::max(size, smallest_text);
    }
    return 0.0f;
}

std::vector<std::string> layout_faults(const platform::FrameView& frame, Vec2 screen_size, const TextMeasure& measure) {
    std::vector<std::string> faults;
    for (const platform::CanvasView& view : frame.canvases) {
        const platform::CanvasTransform& t = view.transform;
        const Vec2 canvas_px = (t.viewport_max - t.viewport_min) * screen_size;
        std::vector<const Widget*> shown;
        std::vector<Box> boxes;
        for (const Widget* w : view.widgets) {
            if (!draws(*w)) continue;
            const Box box{w->shown_min() * canvas_px, w->shown_max() * canvas_px};
            if (box.size().x <= 1.0f || box.size().y <= 1.0f) continue;
            shown.push_back(w);
            boxes.push_back(box);
        }
        // Hidden: under a later panel that takes the presses, other than one that holds it.
        std::vector<bool> hidden(shown.size(), false);
        // A widget counts as hidden when its centre lies under the later panel, even if its edges
        // stick out.
        for (std::size_t i = 0; i < shown.size(); ++i)
            for (std::size_t j = i + 1; j < shown.size() && !hidden[i]; ++j)
                if (shown[j]->blocks_presses && !holds(*shown[j], *shown[i]) &&
                    boxes[j].contains((boxes[i].min + boxes[i].max) * 0.5f))
                    hidden[i] = true;
        for (std::size_t i = 0; i < shown.size(); ++i) {
            if (hidden[i]) continue;
            const Widget& a = *shown[i];
            if (const std::string* text = text_of(a); text && !text->empty()) {
                const bool button = dynamic_cast<const platform::Button*>(&a) != nullptr;
                const float room = boxes[i].size().x * (button ? 0.85f : 0.95f);
                // Measured at the smallest size, because a text too wide there cannot be shrunk to
                // fit. A 100 px button has 85 px of room, and with the pixel of slack a need of 87
                // is a fault.
                const float need = measure.width(*text, smallest_text);
                const int lines = 1 + int(std::count(text->begin(), text->end(), '\n'));
                if (need > room + 1.0f)
                    faults.push_back(a.object().path() + ": \"" + *text + "\" needs " + fmt(need) + " px, has " + fmt(room));
                if (float(lines) * smallest_text > boxes[i].size().y + 1.0f)
                    faults.push_back(a.object().path() + ": " + std::to_string(lines) + " lines in " + fmt(boxes[i].size().y) + " px");
            }
            // Starting after i reports each pair once and makes a the one drawn first.
            for (std::size_t j = i + 1; j < shown.size(); ++j) {
                if (hidden[j]) continue;
                const Widget& b = *shown[j];
                if (holds(a, b) || holds(b, a)) continue;
                // Standing on a panel drawn before it, wholly inside.
                if (a.blocks_presses && boxes[i].contains(boxes[j].min) && boxes[i].contains(boxes[j].max)) continue;
                // The intersection of the boxes: spans 0 to 100 and 90 to 150 share 10 px. Boxes
                // that lie apart give a negative size, and up to one pixel is tolerated.
                const Vec2 lo = glm::max(boxes[i].min, boxes[j].min), hi = glm::min(boxes[i].max, boxes[j].max);
                if (hi.x - lo.x > 1.0f && hi.y - lo.y > 1.0f)
                    faults.push_back(a.object().path() + " and " + b.object().path() + " overlap by " + fmt(hi.x - lo.x) + "x" +
                                     fmt(hi.y - lo.y) + " px");
            }
        }
    }
    return faults;
}

}  // namespace splitrace::scenes::testing
