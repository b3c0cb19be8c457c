// The menu scene, build index 1: the main menu's panels (added by add_main_menu_panels), and here the
// two track pickers with their city-map lock panels and the loading overlay they share.
//
// Objects this file makes, for the rest of the menu to find by name:
//   "TrackPickers"            always active; holds the TrackSelector and TrackSelectorP1 components
//   "LevelsPanel"             two-player picker panel (inactive): buttons "Track1" ... "Track10" and
//                             "CityMap", and "LockPanelP2" covering the city map, with its buttons
//                             "BuyButtonP2" (10 coins for this visit) and "CityAdButtonP2" (advert)
//   "LevelsPanelP1"           one-player picker panel (inactive): buttons "Track1" ... "Track4" and
//                             "CityMap1", and "LockPanel" covering the city map, with "BuyButton"
//                             and "CityAdButton"
//   "CityMapLocks"            always active; UnlockCityMaps and CityRewardedAd over both locks
//   "LoadingOverlay"          the overlay (inactive), with its "Slider", over everything else
// The pickers are made before add_main_menu_panels runs, so its panels can refer to them.
#pragma once

#include <memory>
#include <string_view>

#include "platform/scene_build.h"

namespace splitrace::platform {
class Engine;
struct SceneEntry;
}  // namespace splitrace::platform

namespace splitrace::scenes {

inline constexpr std::string_view menu_scene_name = "Menu";

std::unique_ptr<platform::SceneBuild> build_menu_scene(platform::Engine& engine, const platform::SceneEntry& entry);

}  // namespace splitrace::scenes
