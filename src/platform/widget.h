// The base of UI widgets: plain data components that game code drives and the windowed build draws.
// A widget covers a rectangle of its canvas given in canvas coordinates ((0,0) bottom left to (1,1)
// top right as the canvas's player sees it; canvas.h); it is drawn while its object is active in the
// hierarchy, over every widget that comes before it in the scene's depth-first order.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {

class Widget : public Component {
public:
    Vec2 anchor_min{0.0f, 0.0f};
    Vec2 anchor_max{1.0f, 1.0f};
    // An opaque panel: while shown it takes the presses over its rectangle, so a button drawn under
    // it (earlier in the scene's order) whose centre it covers cannot be pressed.
    bool blocks_presses = false;

    Widget& set_rect(Vec2 min, Vec2 max) {
        anchor_min = min;
        anchor_max = max;
        return *this;
    }

    // Where the widget is drawn: its anchors shifted by its object's world position (x, y), in
    // canvas units. Widget objects stand at the origin unless something moves them: a panel that
    // glides in (CarAnimation) moves its object, and its layout stays as it was.
    Vec2 shown_min() const;
    Vec2 shown_max() const;
};

}  // namespace splitrace::platform
