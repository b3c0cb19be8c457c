/*
 * Prepares the loading scene as a single stage, a callback that lays out the title, text and
 * progress bar and then hands the bar to the LoadingScreen component as its slider.
 */
#include "scenes/loading_scene.h"

#include "platform/engine.h"
#include "platform/progress_bar.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/text_label.h"
#include "state/LoadingScreen.h"

namespace splitrace::scenes {

std::unique_ptr<platform::SceneBuild> build_loading_scene(platform::Engine& engine, const platform::SceneEntry& entry) {
    auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
    // Captures nothing, so the stage does not depend on the engine or entry references when it
    // runs.
    build->stage([](platform::Scene& scene) {
        platform::SceneObject& canvas = scene.add_object("Canvas");
        canvas.add_child("Title").add<platform::TextLabel>("Splitrace").set_rect({0.1f, 0.6f}, {0.9f, 0.75f});
        canvas.add_child("LoadingText").add<platform::TextLabel>("Loading...").set_rect({0.1f, 0.3f}, {0.9f, 0.38f});
        auto& bar = canvas.add_child("Slider").add<platform::ProgressBar>();
        bar.set_rect({0.1f, 0.2f}, {0.9f, 0.25f});
        // Comes last because it needs the bar's address.
        scene.add_object("LoadingScreen").add<state::LoadingScreen>().slider = &bar;
    });
    return build;
}

}  // namespace splitrace::scenes
