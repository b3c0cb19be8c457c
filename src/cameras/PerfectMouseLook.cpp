/*
 * While the pointer moves, rebuilds the camera's local rotation from a fixed base and an
 * accumulated offset, rather than adding to the last rotation, so the clamp is measured from the
 * base. When the smoothed motion dies away, the present orientation becomes the new base and the
 * offset returns to zero.
 */
#include "cameras/PerfectMouseLook.h"

#include "platform/engine.h"
#include "platform/scene_object.h"

namespace splitrace {

using platform::Quat;
using platform::Vec2;
using platform::Vec3;

void PerfectMouseLook::start() { take_up_own_direction(); }

// Roll is dropped: the base keeps pitch and yaw.
void PerfectMouseLook::take_up_own_direction() {
    const Vec3 euler = object().local_euler_angles();
    targetDirection = Vec2(euler.x, euler.y);
}

void PerfectMouseLook::physics_tick() {
    const Quat base = platform::euler_degrees(targetDirection.x, targetDirection.y, 0.0f);

    const platform::RawInput& raw = engine().raw_input();
    // Multiplied by `smoothing`, a steady axis of 1 gives 6 with the defaults, approached as 2,
    // 3.33, 4.22.
    const Vec2 m = Vec2(raw.axis("Mouse X"), raw.axis("Mouse Y")) * sensitivity * smoothing;
    _smoothMouse.x = platform::lerp(_smoothMouse.x, m.x, 1.0f / smoothing.x);
    _smoothMouse.y = platform::lerp(_smoothMouse.y, m.y, 1.0f / smoothing.y);
    _mouseAbsolute += _smoothMouse;

    if (glm::dot(_smoothMouse, _smoothMouse) < 1e-10f) {
        // At rest the offset folds into the base, so the next motion starts from where the camera is.
        take_up_own_direction();
        movement = false;
        _mouseAbsolute = Vec2(0.0f);
        return;
    }

    movement = true;
    // The clamped value is stored, so turning back from the limit acts at once.
    if (clampInDegrees.x < 360.0f) _mouseAbsolute.x = glm::clamp(_mouseAbsolute.x, -clampInDegrees.x / 2, clampInDegrees.x / 2);
    if (clampInDegrees.y < 360.0f) _mouseAbsolute.y = glm::clamp(_mouseAbsolute.y, -clampInDegrees.y / 2, clampInDegrees.y / 2);

    // Pitch about the base's own right axis (pointer up looks up), then yaw about world up.
    platform::SceneObject& camera = object();
    const Quat pitch = glm::angleAxis(glm::radians(-_mouseAbsolute.y), base * platform::world_right);
    camera.set_local_rotation(pitch * base);
    // Read after the pitch is set, because the yaw below is applied in the camera's own axes.
    const Vec3 up_in_camera = camera.inverse_transform_direction(platform::world_up);
    camera.set_local_rotation(camera.local_rotation() * glm::angleAxis(glm::radians(_mouseAbsolute.x), up_in_camera));
}

const platform::TypeInfo& PerfectMouseLook::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<PerfectMouseLook>("PerfectMouseLook").field("movement", &PerfectMouseLook::movement);
    return info;
}

}  // namespace splitrace
