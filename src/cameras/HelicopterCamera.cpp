/*
 * Places the camera late in the frame by easing yaw, height and distance separately, then
 * rebuilding position and gaze from them. Yaw and height start from the camera's present
 * transform, so a turn made by the pointer look carries over, while distance and swing angle are
 * kept in members. `swing_keys` has to run before the yaw is eased, since its angle is added to
 * the goal. With no target nothing is touched.
 */
#include "cameras/HelicopterCamera.h"

#include <algorithm>
#include <cmath>

#include "cameras/PerfectMouseLook.h"
#include "platform/engine.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace {

using platform::Key;
using platform::Vec3;

namespace {

// At 0.333 a frame, 151 held frames take the swing from centre to its limit.
constexpr float swing_step = 0.333f;  // degrees per frame while a swing key is held
constexpr float swing_limit = 50.0f;  // degrees either side

// goal - current brought into (-180, 180] by whole turns.
float delta_angle(float current, float goal) {
    // From 350 to 10 the remainder is -340, which becomes 20; from 10 to 350 it is 340, which
    // becomes -20.
    float d = std::fmod(goal - current, 360.0f);
    if (d < 0.0f) d += 360.0f;
    if (d > 180.0f) d -= 360.0f;
    return d;
}

// Critically damped easing towards `goal` taken the short way round, with smoothing time `snap_time`;
// `rate` carries the easing's speed from frame to frame. Never overshoots.
float smooth_angle(float current, float goal, float& rate, float snap_time, float dt) {
    // Moved next to `current`, so 350 heading for 10 aims at 370; the result may therefore leave
    // the 0 to 360 range.
    goal = current + delta_angle(current, goal);
    // The floor keeps a snap time of 0 from dividing by zero; the distance then reaches its goal
    // almost at once.
    const float omega = 2.0f / std::max(snap_time, 0.0001f);
    const float x = omega * dt;
    const float e = 1.0f / (1.0f + x + 0.48f * x * x + 0.235f * x * x * x);
    const float c = current - goal;
    const float q = (rate + omega * c) * dt;
    rate = (rate - omega * q) * e;
    float result = goal + (c + q) * e;
    // True when the result has passed the goal from either side, or landed on it; clearing the
    // rate stops the easing from carrying on beyond.
    if ((goal - current > 0.0f) == (result > goal)) {
        result = goal;
        rate = 0.0f;
    }
    return result;
}

}  // namespace

void HelicopterCamera::start() { perfectMouseLook = object().get<PerfectMouseLook>(); }

// Right wins when both sides are held. With neither, a tenth of the angle goes each frame: 50, 45,
// 40.5.
void HelicopterCamera::swing_keys() {
    const platform::RawInput& raw = engine().raw_input();
    if (raw.key_held(Key::D) || raw.key_held(Key::Right))
        LateRot += swing_step;
    else if (raw.key_held(Key::A) || raw.key_held(Key::Left))
        LateRot -= swing_step;
    else
        LateRot = platform::lerp(LateRot, 0.0f, 0.1f);
    LateRot = std::clamp(LateRot, -swing_limit, swing_limit);
}

void HelicopterCamera::late_frame_tick() {
    if (!target) return;
    platform::SceneObject& camera = object();
    const float dt = delta_time();
    const Vec3 target_position = target->position();

    wantedHeight = target_position.y + height;
    currentHeight = camera.position().y;
    wantedRotationAngle = target->euler_angles().y;
    currentRotationAngle = camera.euler_angles().y;

    if (counterRotation) swing_keys();

    // While the pointer turns the camera, its yaw stands; once it rests the yaw eases back.
    if (!perfectMouseLook || !perfectMouseLook->movement)
        currentRotationAngle =
            smooth_angle(currentRotationAngle, wantedRotationAngle + LateRot, yVelocity, rotationSnapTime, dt);

    currentHeight = platform::lerp(currentHeight, wantedHeight, heightDamping * dt);
    wantedPosition = Vec3(target_position.x, currentHeight, target_position.z);

    const float speed = parentRigidbody ? glm::length(parentRigidbody->velocity()) : 0.0f;
    usedDistance = smooth_angle(usedDistance, distance + speed * distanceMultiplier, zVelocity, distanceSnapTime, dt);
    // Turned by yaw alone, the offset leaves the eased height as it is.
    wantedPosition += platform::euler_degrees(0.0f, currentRotationAngle, 0.0f) * Vec3(0.0f, 0.0f, -usedDistance);

    lookAtVector = Vec3(0.0f, lookAtHeight, 0.0f);
    camera.set_position(wantedPosition);
    const Vec3 gaze = target_position + lookAtVector - wantedPosition;
    // A camera on the aim point has no direction to look in and keeps its rotation.
    if (glm::dot(gaze, gaze) > 1e-12f) camera.set_rotation(platform::look_rotation(gaze, platform::world_up));
}

const platform::TypeInfo& HelicopterCamera::type_info() const {
    static const platform::TypeInfo info = platform::describe<HelicopterCamera>("HelicopterCamera")
                                               .field("target", &HelicopterCamera::target)
                                               .field("distance", &HelicopterCamera::distance)
                                               .field("height", &HelicopterCamera::height)
                                               .field("heightDamping", &HelicopterCamera::heightDamping)
                                               .field("lookAtHeight", &HelicopterCamera::lookAtHeight)
                                               .field("parentRigidbody", &HelicopterCamera::parentRigidbody)
                                               .field("rotationSnapTime", &HelicopterCamera::rotationSnapTime)
                                               .field("distanceSnapTime", &HelicopterCamera::distanceSnapTime)
                                               .field("distanceMultiplier", &HelicopterCamera::distanceMultiplier)
                                               .field("perfectMouseLook", &HelicopterCamera::perfectMouseLook)
                                               .field("counterRotation", &HelicopterCamera::counterRotation);
    return info;
}

}  // namespace splitrace
