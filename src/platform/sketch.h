// A sketch: a widget that draws a line through points and dots over its rectangle (a track map).
// Points are in the sketch's own square, (0,0) bottom left to (1,1) top right as its canvas's player
// sees it, and `aspect` is that square's width over its height: the back end draws it as the
// largest rectangle of that shape centred in the widget, so the drawing keeps its proportions on
// any screen. Turned with its canvas like every widget. Plain data; main thread only.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/widget.h"

namespace splitrace::platform {

class Sketch : public Widget {
public:
    struct Dot {
        Vec2 at{0.5f};
        Vec4 colour{1.0f};
        bool ringed = false;  // drawn with a white ring round it: the player's own
        bool shown = true;
    };

    float aspect = 1.0f;
    std::vector<Vec2> line;  // drawn through in order, closed back to the first
    Vec4 line_colour{1.0f, 1.0f, 1.0f, 0.85f};
    Vec4 backdrop{0.0f, 0.0f, 0.0f, 0.35f};
    std::vector<Dot> dots;   // drawn over the line, in order

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
