/*
 * Writes "2nd place" for the player whose car leaves the volume, using the show_position that
 * PosUp also uses. Where a PositionCheck shares the volume, it enables or disables this component
 * for each pass.
 */
#include "race/PosDown.h"

#include "platform/collider.h"
#include "platform/scene_object.h"
#include "race/PosUp.h"

namespace splitrace::race {

void PosDown::trigger_exit(platform::Collider& other) {
    show_position(other.object().tag(), P1PosDisplay, P2PosDisplay, "2nd place");
}

const platform::TypeInfo& PosDown::type_info() const {
    static const platform::TypeInfo info = platform::describe<PosDown>("PosDown")
                                               .field("P1PosDisplay", &PosDown::P1PosDisplay)
                                               .field("P2PosDisplay", &PosDown::P2PosDisplay);
    return info;
}

}  // namespace splitrace::race
