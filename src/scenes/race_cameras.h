// The race scenes' cameras: one full-screen follow camera for a one-player race, or one per half of
// the screen for two players. The seats' car-enablers point these cameras at the chosen cars.
#pragma once

#include "platform/scene.h"

namespace splitrace::scenes {

struct RaceCameras {
    // One player: player1 is the only camera and carries a CameraMotor1; player2 is null.
    // Two players: player1 carries a CameraMotor (its picture rolled 180 degrees, top half of the
    // screen), player2 a CameraMotor1 (upright, bottom half).
    platform::SceneObject* player1 = nullptr;
    platform::SceneObject* player2 = nullptr;
};

// Adds the cameras as root objects of `scene`; they glide to their car once a car-enabler sets it.
RaceCameras add_race_cameras(platform::Scene& scene, bool two_players);

}  // namespace splitrace::scenes
