/*
 * Maps the entering car's tag to the opponent's panel, then stops the clock. No winner is recorded
 * here and no coins are paid.
 */
#include "race/DisqualifationScript.h"

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/scene_object.h"

namespace splitrace::race {

void DisqualifationScript::trigger_enter(platform::Collider& other) {
    const std::string& tag = other.object().tag();
    if (tag == "player1") {
        if (P2Panel) P2Panel->set_active(true);
    } else if (tag == "player2") {
        if (P1Panel) P1Panel->set_active(true);
    } else {
        // Leaves before the freeze, so that a bot driving through does not stop the players' race.
        return;
    }
    // Reached for either player, even when the panel to show is null.
    clock().set_time_scale(0.0f);
}

const platform::TypeInfo& DisqualifationScript::type_info() const {
    static const platform::TypeInfo info = platform::describe<DisqualifationScript>("DisqualifationScript")
                                               .field("P1Panel", &DisqualifationScript::P1Panel)
                                               .field("P2Panel", &DisqualifationScript::P2Panel);
    return info;
}

}  // namespace splitrace::race
