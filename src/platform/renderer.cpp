/*
 * Remembers the latest frame by address and answers questions about a frame by linear search; the
 * views returned point into that frame's own lists.
 */
#include "platform/renderer.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace splitrace::platform {

void NullRenderer::draw_frame(const FrameView& frame) {
    // No copy is taken: the render service refills one frame in place, so its later changes show
    // through here.
    last_ = &frame;
    ++frames_drawn_;
}

const CameraView* find_camera_view(const FrameView& frame, const std::string& camera_object_name) {
    // When names repeat, the first in drawing order wins, so the lowest depth.
    for (const CameraView& view : frame.cameras)
        if (view.camera && view.camera->object().name() == camera_object_name) return &view;
    return nullptr;
}

bool draws(const CameraView& view, const SceneObject& object) {
    return std::any_of(view.instances.begin(), view.instances.end(), [&](const MeshInstance& instance) {
        // Climbs from the drawn object to its root: a drawn wheel counts for its car, but a drawn
        // car not for its wheel.
        for (const SceneObject* o = instance.object; o; o = o->parent())
            if (o == &object) return true;
        return false;
    });
}

const CanvasView* find_canvas_view(const FrameView& frame, const Widget& widget) {
    for (const CanvasView& view : frame.canvases)
        if (std::find(view.widgets.begin(), view.widgets.end(), &widget) != view.widgets.end()) return &view;
    return nullptr;
}

}  // namespace splitrace::platform
