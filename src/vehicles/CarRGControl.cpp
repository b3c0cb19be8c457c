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
    if (const auto m = take_move()) {
        horizon = m->steering;
        verti = m->acceleration;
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
