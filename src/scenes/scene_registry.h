// The game's scene catalogue: the loading scene (build index 0), the menu (1), then every race scene
// by its name, two-player tracks first, in the order the pickers list them.
#pragma once

#include <string_view>
#include <vector>

#include "platform/scene_catalogue.h"

namespace splitrace::scenes {

// The race scene names the pickers open, in catalogue order (build indices 2 onwards).
const std::vector<std::string_view>& catalogue_race_scenes();

platform::SceneCatalogue game_scene_catalogue();

}  // namespace splitrace::scenes
