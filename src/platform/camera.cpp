#include "platform/camera.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene_object.h"

namespace splitrace::platform {

Vec4 Camera::pixel_rect(Vec2 screen_size) const {
    const Vec2 lo = glm::clamp(viewport_min, Vec2(0.0f), Vec2(1.0f)) * screen_size;
    const Vec2 hi = glm::clamp(viewport_max, Vec2(0.0f), Vec2(1.0f)) * screen_size;
    const Vec2 size = glm::max(hi - lo, Vec2(0.0f));
    return Vec4(lo.x, lo.y, size.x, size.y);
}

float Camera::aspect(Vec2 screen_size) const {
    const Vec4 rect = pixel_rect(screen_size);
    return rect.z > 0.0f && rect.w > 0.0f ? rect.z / rect.w : 1.0f;
}

Mat4 Camera::view_matrix() const {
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
                                     .field("depth", &Camera::depth);
    return info;
}

}  // namespace splitrace::platform
