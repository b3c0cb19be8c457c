#include "cameras/CameraMotor.h"

#include <utility>

#include "platform/scene_object.h"

namespace splitrace {

using platform::Quat;
using platform::Vec3;

namespace {

// Blends two rotations component-wise along the shorter arc and renormalises: cheap, and at the
// small per-step fractions a follow camera uses it is indistinguishable from a spherical blend.
Quat nlerp(const Quat& from, Quat to, float t) {
    if (glm::dot(from, to) < 0.0f) to = -to;
    return glm::normalize(from * (1.0f - t) + to * t);
}

}  // namespace

void CameraMotor::physics_tick() {
    if (!objectToFollow) return;
    settle_on_first_car();
    // Aim first, from where the camera stands now, then move.
    LookAtTarget();
    MoveToTarget();
}

void CameraMotor::LookAtTarget() {
    platform::SceneObject& camera = object();
    const Vec3 d = objectToFollow->position() - camera.position();
    // A camera sitting on the car has no direction to look along; keep its facing rather than snap.
    if (glm::dot(d, d) < 1e-12f) return;
    const Quat goal = platform::look_rotation(d, up_hint_);
    const float t = glm::clamp(lookSpeed * delta_time(), 0.0f, 1.0f);
    camera.set_rotation(nlerp(camera.rotation(), goal, t));
}

Vec3 CameraMotor::goal_point() const {
    const platform::SceneObject& car = *objectToFollow;
    return car.position() + car.forward() * offset.z + car.right() * offset.x + car.up() * offset.y;
}

void CameraMotor::MoveToTarget() {
    object().set_position(platform::lerp(object().position(), goal_point(), followSpeed * delta_time()));
}

void CameraMotor::late_frame_tick() {
    if (objectToFollow) settle_on_first_car();
}

void CameraMotor::settle_on_first_car() {
    if (settled_ || !settles_on_first_car) return;
    settled_ = true;
    stand_at(goal_point(), objectToFollow->position());
}

void CameraMotor::rest_behind(Vec3 car_position, Quat car_rotation) {
    const Vec3 forward = car_rotation * Vec3(0.0f, 0.0f, 1.0f), right = car_rotation * Vec3(1.0f, 0.0f, 0.0f),
               up = car_rotation * Vec3(0.0f, 1.0f, 0.0f);
    stand_at(car_position + forward * offset.z + right * offset.x + up * offset.y, car_position);
}

void CameraMotor::stand_at(Vec3 at, Vec3 car_position) {
    platform::SceneObject& camera = object();
    camera.set_position(at);
    const Vec3 d = car_position - at;
    if (glm::dot(d, d) >= 1e-12f) camera.set_rotation(platform::look_rotation(d, up_hint_));
}

platform::TypeInfo CameraMotor::describe_fields(std::string name) {
    return platform::describe<CameraMotor>(std::move(name))
        .field("objectToFollow", &CameraMotor::objectToFollow)
        .float_part("offset.x", [](CameraMotor& m) -> float& { return m.offset.x; })
        .float_part("offset.y", [](CameraMotor& m) -> float& { return m.offset.y; })
        .float_part("offset.z", [](CameraMotor& m) -> float& { return m.offset.z; })
        .field("followSpeed", &CameraMotor::followSpeed)
        .field("lookSpeed", &CameraMotor::lookSpeed)
        .field("settles_on_first_car", &CameraMotor::settles_on_first_car);
}

const platform::TypeInfo& CameraMotor::type_info() const {
    static const platform::TypeInfo info = describe_fields("CameraMotor");
    return info;
}

}  // namespace splitrace
