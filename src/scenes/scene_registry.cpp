/*
 * Pairs each scene name with the builder that makes it, where the order of the add calls settles
 * the build indices.
 */
#include "scenes/scene_registry.h"

#include "platform/scene.h"
#include "platform/scene_build.h"
#include "scenes/loading_scene.h"
#include "scenes/menu_scene.h"
#include "scenes/race_scene.h"
#include "scenes/test_rigs.h"

namespace splitrace::scenes {

platform::SceneCatalogue game_scene_catalogue() {
    platform::SceneCatalogue catalogue;
    // These two stay first, since the race scenes count their build indices from 2.
    catalogue.add(std::string(loading_scene_name), build_loading_scene);
    catalogue.add(std::string(menu_scene_name), build_menu_scene);
    // Captures nothing: name and index come from the entry, so one builder serves races and bot
    // trials alike.
    const auto race = [](platform::Engine& engine, const platform::SceneEntry& entry) {
        return make_race_scene_build(engine, entry.name, entry.build_index);
    };
    for (const std::string& name : race_scene_names()) catalogue.add(name, race);
    // After every scene a picker opens, so no build index of theirs moves.
    for (const std::string& name : bot_trial_scene_names()) catalogue.add(name, race);
    // build_test_rig throws std::invalid_argument for a name it has no case for, so a new rig
    // needs both.
    for (std::string_view name : test_rig_scene_names()) catalogue.add(std::string(name), build_test_rig);
    return catalogue;
}

}  // namespace splitrace::scenes
