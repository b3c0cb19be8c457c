#include "vehicles/Braking.h"

#include "platform/input.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

void Braking::start() { rb = object().get<platform::RigidBody>(); }

void Braking::frame_tick() {
    VerticalInput = input().axis(P2 ? "Vertical1" : "Vertical");
    float forward = 0.0f;  // km/h along the car, negative rolling backwards
    if (rb) {
        Speed = glm::length(rb->velocity()) * platform::kmh_per_ms;
        forward = glm::dot(rb->velocity(), object().forward()) * platform::kmh_per_ms;
    }
    platform::WheelCollider* const wheels[] = {FL, FR, BL, BR};
    const auto brakes = [&](float torque) {
        for (platform::WheelCollider* w : wheels)
            if (w) w->brake_torque = torque;
    };
    const Hold was = hold_;
    if (VerticalInput < 0.0f) {
        // Pulled back: the clamp stops a car that rolls forward. Stopped or rolling back, the wheel
        // controller's backward torque reverses it, so the brakes go.
        hold_ = forward > creep_speed ? Hold::Clamp : Hold::None;
    } else if (VerticalInput == 0.0f && Speed < creep_speed) {
        // Left alone at a standstill (on the grid before the controls show, or stopped): held, so
        // a car with no brakes of its own does not roll away down a slope.
        hold_ = Hold::Parked;
    } else {
        hold_ = Hold::None;
    }
    if (hold_ == Hold::Clamp) {
        for (platform::WheelCollider* w : wheels)
            if (w) w->motor_torque = 0.0f;
        brakes(clamp_torque);
    } else if (hold_ == Hold::Parked) {
        brakes(parking_torque);
    } else if (was != Hold::None || VerticalInput < 0.0f) {
        brakes(0.0f);
    }
}

const platform::TypeInfo& Braking::type_info() const {
    static const platform::TypeInfo info = platform::describe<Braking>("Braking")
                                               .field("FL", &Braking::FL)
                                               .field("FR", &Braking::FR)
                                               .field("BL", &Braking::BL)
                                               .field("BR", &Braking::BR)
                                               .field("P2", &Braking::P2);
    return info;
}

}  // namespace splitrace::vehicles
