#include "vehicles/Braking.h"

#include "platform/input.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

void Braking::start() { rb = object().get<platform::RigidBody>(); }

void Braking::frame_tick() {
    VerticalInput = input().axis("Vertical");
    if (rb) Speed = glm::length(rb->velocity()) * platform::kmh_per_ms;
    platform::WheelCollider* const wheels[] = {FL, FR, BL, BR};
    const auto brakes = [&](float torque) {
        for (platform::WheelCollider* w : wheels)
            if (w) w->brake_torque = torque;
    };
    if (VerticalInput < 0.0f) {
        if (Speed > 0.0f) {
            for (platform::WheelCollider* w : wheels)
                if (w) w->motor_torque = 0.0f;
            brakes(clamp_torque);
            clamped_ = true;
        } else {
            brakes(0.0f);
            clamped_ = false;
        }
    } else if (clamped_) {
        brakes(0.0f);
        clamped_ = false;
    }
}

const platform::TypeInfo& Braking::type_info() const {
    static const platform::TypeInfo info = platform::describe<Braking>("Braking")
                                               .field("FL", &Braking::FL)
                                               .field("FR", &Braking::FR)
                                               .field("BL", &Braking::BL)
                                               .field("BR", &Braking::BR);
    return info;
}

}  // namespace splitrace::vehicles
