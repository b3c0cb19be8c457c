/*
 * Starts loading the menu scene as soon as the screen starts, handing its slider to the background
 * loader.
 */
#include "state/LoadingScreen.h"

#include "platform/clock.h"
#include "platform/progress_bar.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_object.h"
#include "state/background_load.h"

namespace splitrace::state {

void LoadingScreen::start() {
    // Set before the routine starts, so that the load begins at normal speed whatever scale was in
    // force.
    clock().set_time_scale(1.0f);
    start_routine(LoadTheMenu(platform::SceneCatalogue::menu_scene));
}

platform::Routine LoadingScreen::LoadTheMenu(int sceneIndex) {
    return load_in_background(this, nullptr, slider, sceneIndex);
}

const platform::TypeInfo& LoadingScreen::type_info() const {
    static const platform::TypeInfo info =
        platform::describe<LoadingScreen>("LoadingScreen").field("slider", &LoadingScreen::slider);
    return info;
}

}  // namespace splitrace::state
