/*
 * Ends the chase from a single physics callback, keeping no state: a second hit would only repeat
 * the same writes.
 */
#include "race/Catch.h"

#include "platform/clock.h"
#include "platform/physics_world.h"
#include "platform/scene_object.h"

namespace splitrace::race {

void Catch::collision_enter(const platform::Collision& collision) {
    // A collision can come without an object, so that is tested before the tag is read.
    if (!collision.object || collision.object->tag() != "player1") return;
    if (CatchTimerText) CatchTimerText->set_active(false);
    // The freeze does not depend on either panel being set.
    clock().set_time_scale(0.0f);
    if (Win) Win->set_active(true);
}

const platform::TypeInfo& Catch::type_info() const {
    static const platform::TypeInfo info = platform::describe<Catch>("Catch")
                                               .field("Win", &Catch::Win)
                                               .field("CatchTimerText", &Catch::CatchTimerText);
    return info;
}

}  // namespace splitrace::race
