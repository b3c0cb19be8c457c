// The in-scene car pickers of the free-roam city scenes: the player (and, in "FreePlayCity 1", the
// bot's difficulty) or both players pick a car on arrival, on an overlay over the frozen game. The
// city scenes hold these cars instead of the car holders the other race scenes use, so nothing else
// moves their cameras. The race-scene builder calls add_legacy_pickers once its cameras, seat
// controls and waypoints exist.
#pragma once

#include <functional>
#include <utility>

#include "platform/math.h"
#include "platform/scene.h"
#include "scenes/race_cameras.h"

namespace splitrace::scenes {

struct LegacyPickerSetup {
    bool two_players = false;
    RaceCameras cameras;                          // the seats' follow cameras
    platform::SceneObject* nitro_p1 = nullptr;    // each seat's on-screen nitro button
    platform::SceneObject* nitro_p2 = nullptr;
    platform::SceneObject* waypoints = nullptr;   // the bot's loop (one player)
    // The start-of-race advert button, shown for three seconds once both players are ready.
    platform::SceneObject* rewarded_ad_button = nullptr;
    float bot_speed = 650.0f;  // the medium bot's speed cap, in CarAIMovement's unit
    // Where a seat's car `slot` waits (seat 0 player 1, seat 1 player 2 or the bot): cars stand
    // apart, because a player who picks twice drives both.
    std::function<std::pair<platform::Vec3, platform::Quat>(int seat, int slot)> place;
};

struct LegacyPickerCars {
    platform::SceneObject* player1 = nullptr;  // root holding player 1's cars
    platform::SceneObject* player2 = nullptr;  // player 2's, or null for one player
    platform::SceneObject* overlay = nullptr;  // the picking overlay, shown until everyone has chosen
};

// One player: CarSelectP1 with its overlay, 12 cars and the three bot cars. Two players:
// Controllerr with both players' pages and 20 cars each, each player's half with its own way into
// the older shop, facing them. The returned roots hold each seat's cars, for the seat's nitro button
// to find the chosen one.
LegacyPickerCars add_legacy_pickers(platform::Scene& scene, const LegacyPickerSetup& setup);

}  // namespace splitrace::scenes
