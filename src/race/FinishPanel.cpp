/*
 * Offers the two ways out of a result as operations registered by name in the type information,
 * and leaves the scene change itself to the state functions.
 */
#include "race/FinishPanel.h"

#include "platform/engine.h"
#include "platform/screen.h"
#include "state/scene_flow.h"

namespace splitrace::race {

void FinishPanel::BackTomenu() {
    // Portrait is set before leaving for the menu; RestartTheScene() leaves the orientation as it
    // is.
    platform::screen(engine()).set_orientation(platform::ScreenOrientation::Portrait);
    state::leave_to_menu(engine());
}

void FinishPanel::RestartTheScene() {
    state::restart_scene(engine());
}

const platform::TypeInfo& FinishPanel::type_info() const {
    static const platform::TypeInfo info = platform::describe<FinishPanel>("FinishPanel")
                                               .operation("BackTomenu", &FinishPanel::BackTomenu)
                                               .operation("RestartTheScene", &FinishPanel::RestartTheScene);
    return info;
}

}  // namespace splitrace::race
