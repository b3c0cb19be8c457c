#include "scenes/race_cameras.h"

#include <string>
#include <utility>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/camera.h"

namespace splitrace::scenes {

namespace {

// Behind and above the car, in its own axes (metres).
constexpr platform::Vec3 chase_offset{0.0f, 3.0f, -7.0f};

template <class Motor>
platform::SceneObject& add_follow_camera(platform::Scene& scene, std::string name, platform::Vec2 viewport_min,
                                         platform::Vec2 viewport_max, int depth) {
    platform::SceneObject& object = scene.add_object(std::move(name));
    object.add<platform::Camera>().set_viewport(viewport_min, viewport_max).depth = depth;
    auto& motor = object.add<Motor>();
    motor.offset = chase_offset;
    // The race opens with each camera behind its car, never flying in to it.
    motor.settles_on_first_car = true;
    return object;
}

}  // namespace

RaceCameras add_race_cameras(platform::Scene& scene, bool two_players) {
    RaceCameras cameras;
    if (!two_players) {
        cameras.player1 = &add_follow_camera<CameraMotor1>(scene, "PlayerCamera", {0.0f, 0.0f}, {1.0f, 1.0f}, 0);
        return cameras;
    }
    // The players hold the phone from opposite ends: player 1 gets the far half, drawn upside down
    // by CameraMotor, so that it reads the right way up from across the phone.
    cameras.player1 = &add_follow_camera<CameraMotor>(scene, "Player1Camera", {0.0f, 0.5f}, {1.0f, 1.0f}, 0);
    cameras.player2 = &add_follow_camera<CameraMotor1>(scene, "Player2Camera", {0.0f, 0.0f}, {1.0f, 0.5f}, 1);
    return cameras;
}

}  // namespace splitrace::scenes
