/*
 * Looks up the vehicle controller and rigid body once at start, then on each frame picks the
 * controller's steering limit from the length of the body's velocity. Without either component it
 * does nothing.
 */
#include "vehicles/SterringControl.h"

#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"

namespace splitrace::vehicles {

void SterringControl::start() {
    carcontroller = object().get<platform::VehicleController>();
    rb = object().get<platform::RigidBody>();
}

void SterringControl::frame_tick() {
    if (!carcontroller || !rb) return;
    speed = glm::length(rb->velocity()) * platform::kmh_per_ms;
    // Three tests on the same speed, a later match overwriting an earlier one.
    if (speed < LowerSpeedLimit) carcontroller->max_steer_angle = 25.0f;
    if (speed >= LowerSpeedLimit && speed < speedLimit) carcontroller->max_steer_angle = 10.0f;
    // Being last, this test wins if the two limits are set the wrong way round. With both at their
    // default of 0, even a standing car gets 3 degrees.
    if (speed >= speedLimit) carcontroller->max_steer_angle = 3.0f;
}

const platform::TypeInfo& SterringControl::type_info() const {
    static const platform::TypeInfo info = platform::describe<SterringControl>("SterringControl")
                                               .field("speed", &SterringControl::speed)
                                               .field("LowerSpeedLimit", &SterringControl::LowerSpeedLimit)
                                               .field("speedLimit", &SterringControl::speedLimit);
    return info;
}

}  // namespace splitrace::vehicles
