#include "vehicles/animController.h"

#include "platform/animator.h"
#include "platform/render_service.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"

namespace splitrace::vehicles {

void animController::start() { anim = object().get<platform::Animator>(); }

void animController::frame_tick() {
    if (!platform::presenting(engine())) return stop_frame_ticks();  // its machine poses only what is shown
    if (!anim) return;
    const platform::RigidBody* body = object().get_in_parent<platform::RigidBody>();
    if (!body) return;
    const auto s = [body] { return glm::length(body->velocity()); };  // m/s, read afresh each step
    if (s() > 0.2f) {
        anim->set_bool("IdleToAcc", true);
    } else {
        anim->set_bool("IdleToAcc", false);
        anim->set_bool("AccToInSpeed", false);
        anim->set_bool("InSpeedToDcc", false);
    }
    anim->set_bool("AccToDcc", s() < 0.5f);
    if (s() > 5.0f) anim->set_bool("AccToInSpeed", true);
    anim->set_bool("InSpeedToDcc", s() < 5.0f);
    // Roll in [0, 360): 300 is a lean of 60 degrees to the right, 45 one of 45 to the left.
    const float z = body->object().euler_angles().z;
    anim->set_bool("RightTurn", 280.0f < z && z < 340.0f);
    anim->set_bool("LeftTurn", 20.0f < z && z < 80.0f);
}

const platform::TypeInfo& animController::type_info() const {
    static const platform::TypeInfo info = platform::describe<animController>("animController");
    return info;
}

}  // namespace splitrace::vehicles
