// Every race scene of the catalogue, built by name from its track file: road and ground meshes,
// barriers, numbered gates, the waypoint loop, pickups and hazards, the lap counters, the finish,
// countdown and pause wiring, panels, the cameras, and the cars: each seat's car holder and the bot,
// or in the free-roam city the pickers' cars chosen on arrival. The builder works in slices so a
// background load can show a moving progress bar; a broken track file throws TrackError, which the
// loader turns into a log line and a return to the menu.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace splitrace::platform {
class Engine;
class Scene;
class SceneBuild;
}  // namespace splitrace::platform

namespace splitrace::scenes {

// The race scene names in catalogue order (build indices 2 onwards): the ten two-player tracks and
// their city, as TrackSelector lists them, then the four one-player tracks and theirs. The one list
// of them: the catalogue, the pickers' tests and the benchmarks read it.
const std::vector<std::string>& race_scene_names();
// The race a finished race's "Next track" opens: the next one of the same player count in catalogue
// order, round to the first; empty for the free-roam city and for scenes no picker opens.
std::string next_track(std::string_view name);

// Scenes for trying the bot out where the catalogue races two players only: a one-player race on
// each such layout but the city, named after its two-player scene ("Track7 bot trial"). Built like
// any race scene; added to the catalogue after the race scenes, and opened by no picker.
inline constexpr std::string_view bot_trial_suffix = " bot trial";
const std::vector<std::string>& bot_trial_scene_names();

// Builds one race scene a slice at a time on the engine's staged build, so a background load moves
// its bar. An unknown name throws std::invalid_argument at once; a broken track file throws
// TrackError from the build's first step.
std::unique_ptr<platform::SceneBuild> make_race_scene_build(platform::Engine& engine, std::string_view name,
                                                            int build_index = -1);

// The whole build at once, for tests, benchmarks and scripts that open a race directly.
std::unique_ptr<platform::Scene> build_race_scene(platform::Engine& engine, std::string_view name,
                                                  int build_index = -1);

}  // namespace splitrace::scenes
