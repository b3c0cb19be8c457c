#include "race/FinishPanel.h"

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene_loader.h"
#include "platform/screen.h"

namespace splitrace::race {

void FinishPanel::BackTomenu() {
    platform::screen(engine()).set_orientation(platform::ScreenOrientation::Portrait);
    clock().set_time_scale(1.0f);
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(platform::SceneCatalogue::loading_scene);
}

void FinishPanel::RestartTheScene() {
    clock().set_time_scale(1.0f);
    if (auto* loader = engine().service<platform::SceneLoader>()) loader->open(loader->active_build_index());
}

const platform::TypeInfo& FinishPanel::type_info() const {
    static const platform::TypeInfo info = platform::describe<FinishPanel>("FinishPanel")
                                               .operation("BackTomenu", &FinishPanel::BackTomenu)
                                               .operation("RestartTheScene", &FinishPanel::RestartTheScene);
    return info;
}

}  // namespace splitrace::race
