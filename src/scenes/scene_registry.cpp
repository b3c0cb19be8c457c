#include "scenes/scene_registry.h"

#include "platform/scene.h"
#include "platform/scene_build.h"
#include "scenes/loading_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/race_scene.h"

namespace splitrace::scenes {

const std::vector<std::string_view>& catalogue_race_scenes() {
    static const std::vector<std::string_view> names = {
        // Two players (TrackSelector).
        "Track1", "Track2", "Track3", "Track4", "Drift Track", "Sprint Track", "Track7", "Track8", "Track9",
        "Track10", "FreePlayCity",
        // One player against the bot (TrackSelectorP1).
        "Track1P1", "Track2P1", "Track3P1", "Track4P1", "FreePlayCity 1",
    };
    return names;
}

platform::SceneCatalogue game_scene_catalogue() {
    platform::SceneCatalogue catalogue;
    catalogue.add(std::string(loading_scene_name), build_loading_scene);
    catalogue.add(std::string(menu_scene_name), build_menu_scene);
    const auto race = [](platform::Engine& engine, const platform::SceneEntry& entry) {
        return std::unique_ptr<platform::SceneBuild>(std::make_unique<platform::SceneBuildOf<RaceSceneBuilder>>(
            std::make_unique<RaceSceneBuilder>(engine, entry.name, entry.build_index)));
    };
    for (std::string_view name : catalogue_race_scenes()) catalogue.add(std::string(name), race);
    // After every scene a picker opens, so no build index of theirs moves.
    for (const std::string& name : bot_trial_scene_names()) catalogue.add(name, race);
    return catalogue;
}

}  // namespace splitrace::scenes
