// A camera: draws the scene as seen from its object into a rectangle of the screen. A scene holds one
// full-screen camera, or one per half of a split screen. The headless build keeps only the settings;
// the windowed build draws every enabled camera on an active object, lowest `depth` first.
#pragma once

#include "platform/canvas.h"
#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {

enum class CameraClear {
    Colour,     // fill the viewport with `background`, then clear depth
    DepthOnly,  // keep the picture of the cameras drawn before, clear depth
    Nothing,    // draw over whatever is there
};

class Camera : public Component {
public:
    float field_of_view = 60.0f;  // vertical, degrees, in (0, 180)
    float near_plane = 0.3f;      // metres, above 0
    float far_plane = 1000.0f;    // metres, beyond near_plane
    // The viewport in normalised screen coordinates, (0,0) bottom left to (1,1) top right.
    Vec2 viewport_min{0.0f, 0.0f};
    Vec2 viewport_max{1.0f, 1.0f};
    int depth = 0;  // draw order: a higher depth draws later, over a lower one
    CameraClear clear = CameraClear::Colour;
    Vec4 background{0.47f, 0.65f, 0.86f, 1.0f};  // RGBA in [0, 1]

    Camera& set_viewport(Vec2 min, Vec2 max) {
        viewport_min = min;
        viewport_max = max;
        return *this;
    }
    // Draws into this canvas: its viewport becomes the camera's, and its widgets and touches share
    // the camera's half of the screen. The canvas must live as long as the camera (same scene).
    Camera& set_canvas(const Canvas& canvas) {
        canvas_ = &canvas;
        viewport_min = canvas.viewport_min;
        viewport_max = canvas.viewport_max;
        return *this;
    }
    const Canvas* canvas() const { return canvas_; }
    // The canvas's transform, or the camera's own viewport upright.
    CanvasTransform canvas_transform() const;

    // The viewport on a screen of `screen_size` pixels, clipped to it: x and y of the bottom-left
    // corner, width, height, in pixels.
    Vec4 pixel_rect(Vec2 screen_size) const;
    // Width over height of the viewport on that screen; 1 for an empty viewport.
    float aspect(Vec2 screen_size) const;
    // World to camera space: the camera looks along its object's forward with its object's up, so a
    // camera object rolled by 180 degrees draws its picture upside down.
    Mat4 view_matrix() const;
    // Camera to clip space for this aspect; +z goes into the screen, depth in [-1, 1] as OpenGL takes it.
    Mat4 projection_matrix(float aspect) const;

    const TypeInfo& type_info() const override;

private:
    const Canvas* canvas_ = nullptr;
};

}  // namespace splitrace::platform
