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

#include "platform/math.h"

namespace splitrace::platform {
class Engine;
class Scene;
class SceneBuild;
}  // namespace splitrace::platform

namespace splitrace::scenes {

// Where a seat's HUD puts things, in its canvas's coordinates ((0,0) bottom left, (1,1) top right as
// its player sees it), the same whether the seat has half the screen or all of it. The car stands
// in the middle, so what stays on screen for long keeps clear of it.
namespace hud {
using platform::Vec2;
// Along the top: laps, place, speed and pause, y 0.9 to 0.98.
inline constexpr Vec2 count_min{0.35f, 0.4f}, count_max{0.65f, 0.72f};     // the count, then GO
inline constexpr Vec2 title_min{0.3f, 0.82f}, title_max{0.7f, 0.89f};       // the track's name, with the count
inline constexpr Vec2 hint_min{0.25f, 0.72f}, hint_max{0.78f, 0.79f};       // how a lap counts, until gate 1
inline constexpr Vec2 offer_min{0.37f, 0.24f}, offer_max{0.73f, 0.33f};     // the nitro advert, before the start
inline constexpr Vec2 finished_min{0.25f, 0.45f}, finished_max{0.75f, 0.6f}; // home first, waiting for the other
// Kept free of everything the HUD shows: a block of lap times under the lap label, above the top of
// the pause and options panels (0.82), and a map of the track in the corner under the speed and pause.
inline constexpr Vec2 lap_times_min{0.02f, 0.83f}, lap_times_max{0.29f, 0.89f};
inline constexpr Vec2 track_map_min{0.8f, 0.56f}, track_map_max{0.98f, 0.89f};
// The city counts no laps: its map stands where the lap label and times would, clear of the
// pickers' picture of the other car in the corner under the speed.
inline constexpr Vec2 city_map_min{0.02f, 0.56f}, city_map_max{0.2f, 0.89f};
}  // namespace hud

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
