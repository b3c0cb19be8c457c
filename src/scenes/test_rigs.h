// Test rigs: scenes that hold a player's car in a set-up a script cannot pose, for scenarios that try
// the wheel and drivetrain model in the whole game. A rig holds the seat's car holder, so the car is
// the one stored under "SelectedCar", with its real controller, wheels and follow camera, and a
// WheelGauge ("Gauge") that reads it out. Added to the catalogue after every other scene; no picker
// opens them.
//   "Wedge rig": the car leans on a barrier at its left, its right side held up on a block, so both
//                right wheels hang in the air, as a car gets beached against a wall in a race.
//   "Lift rig":  the car stands on a lift under its floor pan, all four wheels hanging free.
#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "platform/scene_build.h"

namespace splitrace::platform {
class Engine;
struct SceneEntry;
}  // namespace splitrace::platform

namespace splitrace::scenes {

inline constexpr std::string_view wedge_rig_scene_name = "Wedge rig";
inline constexpr std::string_view lift_rig_scene_name = "Lift rig";
const std::vector<std::string_view>& test_rig_scene_names();

// Builds the rig named by the entry; any other name throws std::invalid_argument.
std::unique_ptr<platform::SceneBuild> build_test_rig(platform::Engine& engine, const platform::SceneEntry& entry);

}  // namespace splitrace::scenes
