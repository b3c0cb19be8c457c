/*
 * Switches the plane off when an object with a racer's tag enters the trigger. It needs no flag
 * for the first car, as later ones only switch off what is already off.
 */
#include "race/DisablePlane.h"

#include "platform/collider.h"
#include "platform/scene_object.h"

namespace splitrace::race {

void DisablePlane::trigger_enter(platform::Collider& other) {
    const std::string& tag = other.object().tag();
    if ((tag == "player1" || tag == "player2" || tag == "bot") && plane) plane->set_active(false);
}

const platform::TypeInfo& DisablePlane::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<DisablePlane>("DisablePlane").field("plane", &DisablePlane::plane);
    return info;
}

}  // namespace splitrace::race
