// Sets a fresh engine up as the game: its whole-run services and its scene catalogue, then boots it
// the way the platform does at launch, into the loading scene. Shared by the executable, the tests
// that play whole flows and the benchmarks.
#pragma once

#include <filesystem>

namespace splitrace::platform {
class Engine;
}

namespace splitrace::scenes {

// The game's assets folder (platform/assets.h).
std::filesystem::path default_assets_dir();

// Adds the scene loader with the game's catalogue and the ad service configured from
// `assets_dir`/ads.json. A configuration that cannot be read is one log line; the network then runs
// on its defaults without ad units, so every advert fails to load with a message.
void install_game(platform::Engine& engine, const std::filesystem::path& assets_dir = default_assets_dir());

// Opens the loading scene (build index 0), which goes on to the menu.
void boot_game(platform::Engine& engine);

}  // namespace splitrace::scenes
