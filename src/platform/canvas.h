// Canvases: the part of the screen one player looks at, and which way up it is. A canvas is a
// viewport (fractions of the screen, (0,0) bottom left to (1,1) top right) and a rotation, shared by
// the camera that draws into it, the widgets laid out on it and the fingers that touch it. Player 1
// of a two-player race sits across the phone from player 2: their canvas is the top half turned by
// 180 degrees, so their HUD reads the right way up for them, and a touch on it maps back through the
// same turn.
//
// Coordinates:
//   screen pixels     x right, y down from the top-left corner (as pointer and touch events come)
//   screen fractions  (0,0) bottom left to (1,1) top right of the whole screen (camera viewports)
//   canvas            (0,0) bottom left to (1,1) top right of the canvas as its player sees it;
//                     widget rectangles are given in these
//
// A widget belongs to the nearest Canvas on its object or a parent; a widget with none belongs to the
// screen's full-screen upright canvas. Main thread only.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {

class Widget;

enum class CanvasRotation {
    Upright,     // 0 degrees
    UpsideDown,  // 180 degrees: the canvas's bottom-left corner is the viewport's top-right one
};

// The viewport and rotation as a value, with the mappings between the coordinate spaces.
struct CanvasTransform {
    Vec2 viewport_min{0.0f, 0.0f};  // screen fractions
    Vec2 viewport_max{1.0f, 1.0f};
    CanvasRotation rotation = CanvasRotation::Upright;

    // Canvas point to screen fraction, and back. Points outside [0, 1] map linearly all the same.
    Vec2 to_screen_fraction(Vec2 canvas_point) const;
    Vec2 from_screen_fraction(Vec2 fraction) const;
    // Canvas point to screen pixels on a screen of `screen_size` pixels, and back.
    Vec2 to_pixels(Vec2 canvas_point, Vec2 screen_size) const;
    Vec2 from_pixels(Vec2 pixels, Vec2 screen_size) const;
    // Whether a pixel lies inside the viewport (edges included).
    bool contains_pixel(Vec2 pixels, Vec2 screen_size) const;
    // The viewport in pixels as OpenGL takes it: x and y of the bottom-left corner, width, height;
    // clipped to the screen.
    Vec4 pixel_rect(Vec2 screen_size) const;
    // Width over height of the viewport as its player sees it; 1 when empty.
    float aspect(Vec2 screen_size) const;
};

class Canvas : public Component {
public:
    Vec2 viewport_min{0.0f, 0.0f};
    Vec2 viewport_max{1.0f, 1.0f};
    CanvasRotation rotation = CanvasRotation::Upright;

    Canvas& set_viewport(Vec2 min, Vec2 max) {
        viewport_min = min;
        viewport_max = max;
        return *this;
    }
    Canvas& set_rotation(CanvasRotation r) {
        rotation = r;
        return *this;
    }
    CanvasTransform transform() const { return CanvasTransform{viewport_min, viewport_max, rotation}; }

    const TypeInfo& type_info() const override;
};

// The canvas a widget is laid out on: the nearest Canvas on its object or a parent, or null for the
// full-screen one.
const Canvas* canvas_of(const Widget& widget);
// Its transform: the canvas's, or the full-screen upright one.
CanvasTransform canvas_transform_of(const Widget& widget);

}  // namespace splitrace::platform
