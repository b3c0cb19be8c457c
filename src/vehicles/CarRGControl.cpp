#include "vehicles/CarRGControl.h"

#include "platform/input.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace::vehicles {

void CarRGControl::move(float steering, float acceleration, float footbrake, float handbrake) {
    keep_move(steering, acceleration, footbrake, handbrake);
}

void CarRGControl::start() { rg = object().get<platform::RigidBody>(); }

void CarRGControl::frame_tick() {
    // Once driven by moves (player 2's controls), it keeps the last one through frames without a
    // physics step rather than fall back on player 1's axes.
    if (const auto m = take_move()) last_move_ = m;
    if (last_move_) {
        horizon = last_move_->steering;
        verti = last_move_->acceleration;
    } else {
        horizon = input().axis("Horizontal");
        verti = input().axis("Vertical");
    }
    const float x = horizon > 0.0f ? side_speed : horizon < 0.0f ? -side_speed : 0.0f;
    if (rg) rg->set_velocity(platform::Vec3(x, 0.0f, 0.0f));
}

const platform::TypeInfo& CarRGControl::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarRGControl>("CarRGControl");
    return info;
}

}  // namespace splitrace::vehicles
