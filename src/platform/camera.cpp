/*
 * Turns a camera's settings and its object's pose into what drawing needs: a pixel rectangle, an
 * aspect and the view and projection matrices. The rectangle and aspect both go through
 * canvas_transform, so they agree on which viewport counts.
 */
#include "platform/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene_object.h"

namespace splitrace::platform {

CanvasTransform Camera::canvas_transform() const {
    // A canvas is read afresh on each call, so moving or turning it later takes effect, whatever
    // viewport set_canvas copied.
    if (canvas_) return canvas_->transform();
    return CanvasTransform{viewport_min, viewport_max, CanvasRotation::Upright};
}

Vec4 Camera::pixel_rect(Vec2 screen_size) const { return canvas_transform().pixel_rect(screen_size); }

float Camera::aspect(Vec2 screen_size) const { return canvas_transform().aspect(screen_size); }

Mat4 Camera::view_matrix() const {
    // Rotates first, then translates; the object's scale is left out, so it cannot stretch the
    // picture.
    const Mat4 pose = glm::translate(Mat4(1.0f), object().position()) * glm::mat4_cast(object().rotation());
    return glm::inverse(pose);
}

Mat4 Camera::projection_matrix(float aspect) const {
    // The game's axes are left-handed (x right, y up, z forward): only the projection knows it.
    return glm::perspectiveLH_NO(glm::radians(field_of_view), aspect, near_plane, far_plane);
}

const TypeInfo& Camera::type_info() const {
    static const TypeInfo info = describe<Camera>("Camera")
                                     .field("fieldOfView", &Camera::field_of_view)
                                     .field("nearPlane", &Camera::near_plane)
                                     .field("farPlane", &Camera::far_plane)
                                     .field("depth", &Camera::depth)
                                     .field("clear", &Camera::clear, CameraClear::Nothing);
    return info;
}

}  // namespace splitrace::platform
