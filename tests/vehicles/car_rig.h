// A car on the proving ground's flat mesh, in a headless engine: the smallest real-physics set-up
// for driving tests. Axes are held through the engine's input, as the on-screen controls would.
#pragma once

#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_collider.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/SterringControl.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::testing {

struct CarRig {
    // The car starts near the south edge facing north (+z), with 3.9 km of ground ahead of it.
    explicit CarRig(int car_index = 3, scenes::Seat seat = scenes::Seat::SinglePlayer,
                    platform::Quat heading = platform::identity_rotation())
        : ground(scenes::add_flat_ground(scene.scene(), platform::Vec3(0.0f), 2000.0f, 100.0f)),
          car(scenes::add_player_car(scene.scene(), car_spec(car_index), seat, start, heading)),
          controller(*car.get<platform::VehicleController>()),
          body(*car.get<platform::RigidBody>()) {
        // The controller's own full lock: the speed-sensitive steering has tests of its own.
        if (auto* bands = car.get<vehicles::SterringControl>()) bands->set_enabled(false);
        scene.run_seconds(1.0f);  // settle on the springs
    }

    void hold(std::string_view axis, float value) { scene.input().hold_axis(axis, value); }
    void run(float seconds) { scene.run_seconds(seconds); }
    float speed() const { return controller.speed(); }  // km/h, forward
    platform::WheelCollider& wheel(std::size_t i) const { return *controller.wheels[i]; }

    static constexpr platform::Vec3 start{0.0f, 0.0f, -1900.0f};
    HeadlessScene scene;
    platform::SceneObject& ground;
    platform::SceneObject& car;
    platform::VehicleController& controller;
    platform::RigidBody& body;
};

}  // namespace splitrace::testing
