// What one frame hands a rendering back end: for each camera its canvas (viewport and rotation), its
// view and projection and the mesh instances it sees; then the canvases with their widgets, in the
// order to draw them. The render service (render_service.h) builds it after the frame's late ticks
// and routines; a back end only draws it and changes nothing in the scene. The windowed build's
// OpenGL renderer is one back end; headless, NullRenderer keeps the last frame so that tests can ask
// what a player would see (the service builds it for the NullRenderer only when asked). Main thread
// only; pointers in a FrameView are valid until the next frame.
#pragma once

#include <string>
#include <vector>

#include "platform/camera.h"
#include "platform/canvas.h"
#include "platform/material.h"
#include "platform/math.h"
#include "platform/mesh.h"

namespace splitrace::platform {

class SceneObject;
class Widget;

struct MeshInstance {
    Mat4 world{1.0f};  // mesh axes to world, interpolated between physics steps
    const Mesh* mesh = nullptr;
    const Material* material = nullptr;
    const SceneObject* object = nullptr;  // the drawn object, for tests and the inspector
    bool casts_shadow = true;
};

struct CameraView {
    const Camera* camera = nullptr;
    // The viewport the camera draws into and its canvas's rotation. The view matrix already holds
    // the camera object's own roll (player 1's follow camera rolls its picture itself), so a back
    // end turns only widgets by the rotation, never the 3D picture.
    CanvasTransform canvas;
    Vec3 eye{0.0f};
    Mat4 view{1.0f};
    Mat4 projection{1.0f};  // for the viewport's aspect, far plane at the draw distance
    CameraClear clear = CameraClear::Colour;
    Vec4 background{0.0f, 0.0f, 0.0f, 1.0f};
    // Background instances (the sky) first, then the rest in scene order; culled to the frustum.
    std::vector<MeshInstance> instances;
};

struct CanvasView {
    const Canvas* canvas = nullptr;  // null: the full-screen upright canvas
    CanvasTransform transform;
    // Active, enabled widgets in scene order (depth first): later ones draw over earlier ones.
    // Rectangles are the widgets' anchors, in canvas coordinates.
    std::vector<const Widget*> widgets;
};

struct FrameView {
    Vec2 screen_size{0.0f};  // pixels: the screen's size (screen.h)
    // How far the frame's time lies between the last two physics steps, [0, 1); poses are already
    // blended by it.
    float alpha = 0.0f;
    float draw_distance = 300.0f;  // metres, from the graphics quality preset
    Vec3 light_direction{0.0f, -1.0f, 0.0f};  // unit, the way the sunlight travels
    // Lowest camera depth first, then scene order: a later camera draws over an earlier one.
    std::vector<CameraView> cameras;
    // Canvases in the order their first widget comes in the scene; drawn after every camera.
    std::vector<CanvasView> canvases;
};

class Renderer {
public:
    virtual ~Renderer() = default;
    // False: the service skips building frames (a hidden window).
    virtual bool wants_frames() const { return true; }
    virtual void draw_frame(const FrameView& frame) = 0;
};

// Draws nothing; it counts the frames it was handed and points at the last one (valid until the
// next frame, as every frame is). The render service hands it a frame only when one is asked for
// (RenderService::last_frame), so a frame nobody reads is never built.
class NullRenderer : public Renderer {
public:
    void draw_frame(const FrameView& frame) override;

    const FrameView* last_frame() const { return last_; }
    long frames_drawn() const { return frames_drawn_; }

private:
    const FrameView* last_ = nullptr;
    long frames_drawn_ = 0;
};

// --- questions tests ask of a frame

// The camera view of the camera on the object of that name, or null.
const CameraView* find_camera_view(const FrameView& frame, const std::string& camera_object_name);
// Whether `object`, or any of its descendants, is among the camera's instances.
bool draws(const CameraView& view, const SceneObject& object);
// The canvas view holding `widget`, or null when it is not drawn.
const CanvasView* find_canvas_view(const FrameView& frame, const Widget& widget);

}  // namespace splitrace::platform
