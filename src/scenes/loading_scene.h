// The loading scene, build index 0: a progress bar and the loading screen that unfreezes the game
// and loads the menu behind it. Every way back to the menu passes through here.
#pragma once

#include <memory>
#include <string_view>

#include "platform/scene_build.h"

namespace splitrace::platform {
class Engine;
struct SceneEntry;
}  // namespace splitrace::platform

namespace splitrace::scenes {

inline constexpr std::string_view loading_scene_name = "Loading";

std::unique_ptr<platform::SceneBuild> build_loading_scene(platform::Engine& engine, const platform::SceneEntry& entry);

}  // namespace splitrace::scenes
