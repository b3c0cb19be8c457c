// The game's maths vocabulary over GLM: x right, y up, z forward; Euler angles in degrees, x pitch,
// y heading, z roll, applied roll first, then pitch, then heading. Header only, no state.
#pragma once

#include <glm/glm.hpp>
#include <glm/gtc/quaternion.hpp>
#include <glm/gtx/euler_angles.hpp>
#include <glm/gtx/quaternion.hpp>

namespace splitrace::platform {

using Vec2 = glm::vec2;
using Vec3 = glm::vec3;
using Vec4 = glm::vec4;
using Quat = glm::quat;
using Mat4 = glm::mat4;

inline constexpr Vec3 world_right{1.0f, 0.0f, 0.0f};
inline constexpr Vec3 world_up{0.0f, 1.0f, 0.0f};
inline constexpr Vec3 world_forward{0.0f, 0.0f, 1.0f};

// Speeds are metres per second in the physics and km/h wherever a player or a tuning reads them.
inline constexpr float kmh_per_ms = 3.6f;

inline Quat identity_rotation() { return Quat(1.0f, 0.0f, 0.0f, 0.0f); }

// Heading about y, then pitch about x, then roll about z, as a single rotation: R = Ry * Rx * Rz.
inline Quat euler_degrees(Vec3 degrees) {
    const Vec3 r = glm::radians(degrees);
    return glm::quat_cast(glm::eulerAngleYXZ(r.y, r.x, r.z));
}
inline Quat euler_degrees(float pitch, float heading, float roll) {
    return euler_degrees(Vec3(pitch, heading, roll));
}

// The inverse of euler_degrees, each angle in [0, 360).
inline Vec3 to_euler_degrees(const Quat& q) {
    float heading = 0.0f, pitch = 0.0f, roll = 0.0f;
    glm::extractEulerAngleYXZ(glm::mat4_cast(glm::normalize(q)), heading, pitch, roll);
    Vec3 d = glm::degrees(Vec3(pitch, heading, roll));
    for (int i = 0; i < 3; ++i) {
        d[i] = glm::mod(d[i], 360.0f);
        if (d[i] >= 359.9995f) d[i] = 0.0f;  // -0.0001 wraps to 0, not 360
    }
    return d;
}

// A rotation whose forward (+z) points along `direction` and whose up leans towards `up`.
inline Quat look_rotation(Vec3 direction, Vec3 up = world_up) {
    if (glm::length(direction) < 1e-6f) return identity_rotation();
    direction = glm::normalize(direction);
    if (glm::length(glm::cross(direction, up)) < 1e-6f) up = std::abs(direction.y) < 0.9f ? world_up : world_forward;
    // GLM's quatLookAtLH maps +z onto `direction`, which is the game's convention.
    return glm::quatLookAtLH(direction, up);
}

inline float lerp(float a, float b, float t) { return a + (b - a) * glm::clamp(t, 0.0f, 1.0f); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return glm::mix(a, b, glm::clamp(t, 0.0f, 1.0f)); }
inline Quat slerp(const Quat& a, const Quat& b, float t) { return glm::slerp(a, b, glm::clamp(t, 0.0f, 1.0f)); }

// The signed angle from `from` to `to` in degrees, seen about `axis`.
inline float signed_angle(Vec3 from, Vec3 to, Vec3 axis) {
    if (glm::length(from) < 1e-6f || glm::length(to) < 1e-6f) return 0.0f;
    from = glm::normalize(from);
    to = glm::normalize(to);
    const float unsigned_angle = glm::degrees(std::acos(glm::clamp(glm::dot(from, to), -1.0f, 1.0f)));
    return glm::dot(axis, glm::cross(from, to)) < 0.0f ? -unsigned_angle : unsigned_angle;
}

}  // namespace splitrace::platform
