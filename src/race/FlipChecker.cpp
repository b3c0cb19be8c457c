/*
 * Replaces the car's rotation when an object tagged "track" enters the trigger; other tags, or an
 * unset Car, change nothing.
 */
#include "race/FlipChecker.h"

#include "platform/collider.h"
#include "platform/scene_object.h"

namespace splitrace::race {

void FlipChecker::trigger_enter(platform::Collider& other) {
    if (other.object().tag() != "track" || !Car) return;
    // Dropping the old rotation first makes the -90 degree turn absolute, whatever roll or heading
    // the car had.
    Car->set_rotation(platform::identity_rotation());
    Car->set_rotation(Car->rotation() * platform::euler_degrees(0.0f, -90.0f, 0.0f));
}

const platform::TypeInfo& FlipChecker::type_info() const {
    static const platform::TypeInfo info = platform::describe<FlipChecker>("FlipChecker").field("Car", &FlipChecker::Car);
    return info;
}

}  // namespace splitrace::race
