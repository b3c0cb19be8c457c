// The game's scene catalogue: the loading scene (build index 0), the menu (1), then every race scene
// by its name, two-player tracks first, in the order the pickers list them (race_scene_names()), then
// the scenes no picker opens: the bot trials and the test rigs.
#pragma once

#include "platform/scene_catalogue.h"

namespace splitrace::scenes {

platform::SceneCatalogue game_scene_catalogue();

}  // namespace splitrace::scenes
