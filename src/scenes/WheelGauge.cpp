/*
 * Finds the car being driven, then works out its read-outs from its pose, body, wheels and drive.
 * Physics and frame ticks run the same measurement, which is harmless to repeat: all but the peak
 * and the starting point are computed from scratch each time. Those two belong to one car and
 * start again when another takes its place.
 */
#include "scenes/WheelGauge.h"

#include <algorithm>
#include <cmath>

#include "platform/drive.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::scenes {

namespace {

// A root with a body is the car itself; otherwise only its direct children are looked at, and the
// first active one with a body is taken.
platform::SceneObject* car_under(platform::SceneObject& root) {
    if (root.get<platform::RigidBody>()) return &root;
    for (const auto& child : root.children())
        if (child->active_self() && child->get<platform::RigidBody>()) return child.get();
    return nullptr;
}

}  // namespace

void WheelGauge::physics_tick() { measure(); }

// Each frame too, so a script reads the pose after the frame's last physics step.
void WheelGauge::frame_tick() { measure(); }

void WheelGauge::measure() {
    platform::SceneObject* car = Car ? car_under(*Car) : nullptr;
    // With no active car the read-outs keep their last values rather than dropping to zero.
    if (!car || !car->active_in_hierarchy()) return;
    if (car != read_) {  // a new car: its own start and peak
        read_ = car;
        // Distance counts from here, so the first measurement of a car reads 0 m; switching back
        // to an earlier car also starts afresh.
        first_position_ = car->position();
        peakWheelRpm = 0.0f;
    }
    wheelsGrounded = 0;
    fastestWheelRpm = 0.0f;
    // Only wheels on the car's direct children are counted.
    for (const auto& child : car->children()) {
        const auto* wheel = child->get<platform::WheelCollider>();
        if (!wheel) continue;
        if (wheel->is_grounded()) ++wheelsGrounded;
        // The sign is dropped so that a wheel spinning backwards counts too.
        fastestWheelRpm = std::max(fastestWheelRpm, std::abs(wheel->rpm()));
    }
    peakWheelRpm = std::max(peakWheelRpm, fastestWheelRpm);
    metresMoved = glm::distance(car->position(), first_position_);
    // The cosine of the tilt: 0.5 at 60 degrees, -1 on the roof.
    upright = glm::dot(car->up(), platform::world_up);
    const auto* body = car->get<platform::RigidBody>();
    speedKmh = body ? glm::length(body->velocity()) * platform::kmh_per_ms : 0.0f;
    const auto* drive = car->get<platform::Drive>();
    engineRpm = drive ? drive->engine_rpm() : 0.0f;
}

const platform::TypeInfo& WheelGauge::type_info() const {
    static const platform::TypeInfo info = platform::describe<WheelGauge>("WheelGauge")
                                               .field("Car", &WheelGauge::Car)
                                               .field("wheelsGrounded", &WheelGauge::wheelsGrounded)
                                               .field("metresMoved", &WheelGauge::metresMoved)
                                               .field("upright", &WheelGauge::upright)
                                               .field("speedKmh", &WheelGauge::speedKmh)
                                               .field("engineRpm", &WheelGauge::engineRpm)
                                               .field("fastestWheelRpm", &WheelGauge::fastestWheelRpm)
                                               .field("peakWheelRpm", &WheelGauge::peakWheelRpm);
    return info;
}

}  // namespace splitrace::scenes
