#include "race/FallDetector.h"

#include <cmath>

#include "platform/scene_object.h"

namespace splitrace::race {

namespace {
// The rotation's Euler angles, each as a signed angle in (-180, 180].
platform::Vec3 signed_euler(const platform::SceneObject& o) {
    platform::Vec3 e = o.euler_angles();
    for (int i = 0; i < 3; ++i)
        if (e[i] > 180.0f) e[i] -= 360.0f;
    return e;
}
}  // namespace

void FallDetector::physics_tick() {
    platform::SceneObject& o = object();
    // Each test reads the rotation afresh, so a roll put right is seen by the pitch tests.
    if (const platform::Vec3 e = signed_euler(o); std::abs(e.z) > limit) o.set_euler_angles({e.x, e.y, 0.0f});
    if (const platform::Vec3 e = signed_euler(o); std::abs(e.x) > limit) o.set_euler_angles({0.0f, e.y, e.z});
}

const platform::TypeInfo& FallDetector::type_info() const {
    static const platform::TypeInfo info = platform::describe<FallDetector>("FallDetector");
    return info;
}

}  // namespace splitrace::race
