/*
 * Shows or hides a player's pause panel and sets the one clock both players share to 0 or 1.
 * Leaving and restarting are handed to the scene flow functions along with the engine, and change
 * neither panel here.
 */
#include "race/Pause.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene_object.h"
#include "state/scene_flow.h"

namespace splitrace::race {

namespace {

// An unset panel is skipped, so the callers still change the time scale without one.
void show(platform::SceneObject* panel, bool shown) {
    if (panel) panel->set_active(shown);
}

}  // namespace

void Pause::Player1Paused() {
    show(Player1PausePanel, true);
    // Set outright, not counted: a second pause changes nothing more, and one resume is enough to
    // undo both.
    clock().set_time_scale(0.0f);
}

void Pause::Player2Paused() {
    show(Player2PausePanel, true);
    clock().set_time_scale(0.0f);
}

void Pause::Player1Resumed() {
    show(Player1PausePanel, false);
    // Returns to 1, not to the scale in force before the pause. Only this player's panel is
    // hidden.
    clock().set_time_scale(1.0f);
}

void Pause::Player2Resumed() {
    show(Player2PausePanel, false);
    clock().set_time_scale(1.0f);
}

void Pause::GoToMenu() { state::leave_to_menu(engine()); }

void Pause::Restart() { state::restart_scene(engine()); }

// The operations are described by name, so a renamed method keeps its old name here unless the
// string changes too.
const platform::TypeInfo& Pause::type_info() const {
    static const platform::TypeInfo info = platform::describe<Pause>("Pause")
                                               .field("Player1PausePanel", &Pause::Player1PausePanel)
                                               .field("Player2PausePanel", &Pause::Player2PausePanel)
                                               .operation("Player1Paused", &Pause::Player1Paused)
                                               .operation("Player2Paused", &Pause::Player2Paused)
                                               .operation("Player1Resumed", &Pause::Player1Resumed)
                                               .operation("Player2Resumed", &Pause::Player2Resumed)
                                               .operation("GoToMenu", &Pause::GoToMenu)
                                               .operation("Restart", &Pause::Restart);
    return info;
}

}  // namespace splitrace::race
