#include "race/GridHold.h"

#include <algorithm>
#include <functional>

#include "platform/input.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"
#include "race/Countdown.h"

namespace splitrace::race {

void GridHold::start() {
    if (!countdown)
        if (platform::SceneObject* o = scene().find("Countdown")) countdown = o->get<Countdown>();
    const std::function<void(platform::SceneObject&)> gather = [&](platform::SceneObject& o) {
        for (platform::WheelCollider* w : o.get_all<platform::WheelCollider>()) wheels_.push_back(w);
        for (const auto& child : o.children()) gather(*child);
    };
    gather(object());
}

void GridHold::physics_tick() {
    const bool counting = countdown && countdown->is_active_and_enabled() && countdown->current_time() > Countdown::go_time;
    const bool at_rest = input().axis(P2 ? "Vertical1" : "Vertical") == 0.0f && input().axis(P2 ? "Horizontal1" : "Horizontal") == 0.0f;
    if (!counting || !at_rest) {
        // Let go: a wheel whose brake nobody has set since keeps the brake its controller left it.
        if (holding_)
            for (std::size_t i = 0; i < wheels_.size(); ++i)
                if (wheels_[i]->brake_torque == held_[i]) wheels_[i]->brake_torque = own_[i];
        holding_ = false;
        return;
    }
    holding_ = true;
    own_.resize(wheels_.size());
    held_.resize(wheels_.size());
    for (std::size_t i = 0; i < wheels_.size(); ++i) {
        own_[i] = wheels_[i]->brake_torque == held_[i] ? own_[i] : wheels_[i]->brake_torque;
        held_[i] = std::max(own_[i], holdTorque);
        wheels_[i]->brake_torque = held_[i];
    }
    // Locked wheels still creep down a slope, a tyre's grip being a slip; what the last step gave
    // along the ground goes, so the car only settles on its springs.
    if (platform::RigidBody* body = object().get<platform::RigidBody>()) {
        const platform::Vec3 v = body->velocity();
        body->set_velocity(platform::Vec3(0.0f, v.y, 0.0f));
    }
}

const platform::TypeInfo& GridHold::type_info() const {
    static const platform::TypeInfo info = platform::describe<GridHold>("GridHold")
                                               .field("countdown", &GridHold::countdown)
                                               .field("holdTorque", &GridHold::holdTorque)
                                               .field("P2", &GridHold::P2);
    return info;
}

}  // namespace splitrace::race
