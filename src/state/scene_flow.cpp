/*
 * Leaves or restarts a race by resetting the clock and then asking the scene loader for an
 * immediate open; without a loader service, only the time scale changes.
 */
#include "state/scene_flow.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_loader.h"

namespace splitrace::state {

void leave_to_menu(platform::Engine& engine) {
    engine.clock().set_time_scale(1.0f);
    if (auto* loader = engine.service<platform::SceneLoader>()) loader->open(platform::SceneCatalogue::loading_scene);
}

void restart_scene(platform::Engine& engine) {
    engine.clock().set_time_scale(1.0f);
    if (auto* loader = engine.service<platform::SceneLoader>()) loader->open(loader->active_build_index());
}

}  // namespace splitrace::state
