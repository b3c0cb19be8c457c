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

// The height of the car's up axis is cos(pitch) * cos(roll), the pitch read within +-90 degrees:
// while it stands above cos(60 degrees), neither angle can be near the limit, and the Euler angles
// (three arc tangents) need not be worked out. Cars spend nearly all their time this upright.
constexpr float surely_upright = 0.5f;
static_assert(FallDetector::limit > 60.0f, "the upright shortcut holds only for a limit past 60 degrees");
}  // namespace

void FallDetector::physics_tick() {
    platform::SceneObject& o = object();
    if (o.up().y > surely_upright) return;
    // Each test reads the rotation afresh, so a roll put right is seen by the pitch tests.
    if (const platform::Vec3 e = signed_euler(o); std::abs(e.z) > limit) o.set_euler_angles({e.x, e.y, 0.0f});
    if (const platform::Vec3 e = signed_euler(o); std::abs(e.x) > limit) o.set_euler_angles({0.0f, e.y, e.z});
}

const platform::TypeInfo& FallDetector::type_info() const {
    static const platform::TypeInfo info = platform::describe<FallDetector>("FallDetector");
    return info;
}

}  // namespace splitrace::race
