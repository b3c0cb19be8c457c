// Builds the game's wheeled cars into scenes: a seat's car holder with all 24 cars of the catalogue
// (inactive, in carousel order, wired to that seat's axes, nitro button and follow camera), the bot
// car that follows a waypoint loop, the menu carousel's display cars, and templates for spawners.
//
// Every car is a root-level tree like this (origin on the ground under the middle of the car, +z
// forward):
//   <car>          RigidBody, chassis Collider, VehicleController (player cars), the seat's tag
//     Body         paint and body model
//     WheelFL/FR/RL/RR        WheelCollider (the physics wheels)
//     WheelFL/FR/RL/RR Model  CarWheel: the visible wheels, posed from the physics wheels
// Player cars also carry CarUserControl, a Speedometer and a nitro component (CarControlller, or
// CarControlller1 for player 2); the bot carries CarAIMovement. A catalogue car whose controller is
// "wheels" carries CarControllerrrr and Braking (on the seat's own stick) instead of the VehicleController
// and its SterringControl; one whose body is "bike" is a motorbike (add_motorbike). The Body of a
// car on wheels carries an Animator fed by animController. Main thread only; call while building a scene.
#pragma once

#include <functional>
#include <string>

#include "platform/math.h"
#include "platform/scene.h"
#include "race/CarSpawner.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::platform {
class TextLabel;
}
namespace splitrace::vehicles {
class CarControlller;
}

namespace splitrace::scenes {

// Who sits in the car: decides the tag ("player1", "player2"), which axes it reads, which enabler
// and follow camera the holder carries and which store key picks the car.
enum class Seat {
    Player1,       // player 1 of a two-player race: CarEnabler, "SelectedCar", a CameraMotor
    Player2,       // player 2: CarEnablerP2, "SelectedCarP2", a CameraMotor1, cars with P2 set
    SinglePlayer,  // the one player against the bot: CarEnablerSinglePlayer, "SelectedCar", a CameraMotor1
};

// What a seat's cars are wired to. Either may be null; the part that needs it then does nothing.
struct SeatWiring {
    platform::SceneObject* follow_camera = nullptr;  // the seat's camera object (RaceCameras)
    platform::SceneObject* nitro_button = nullptr;   // the seat's on-screen nitro button
};

// The bot's driving numbers (CarAIMovement's fields). The speed cap is in CarAIMovement's own unit,
// ten times the front-left rim speed in km/h: 500 caps the bot near 50 km/h on the straight. The
// bot has no brakes, so the cap must let it turn inside its 50-metre waypoint reach: much faster
// and it circles a waypoint it can never reach.
struct BotTuning {
    int car_index = 3;              // which catalogue car the bot drives (its body, mass and grip)
    float max_speed = 500.0f;
    float max_motor_torque = 420.0f;  // N·m on each of the four wheels below the cap
    float max_steer_angle = 40.0f;    // degrees
    float bend_slowing = 0.0f;        // see CarAIMovement::bendSlowing
};

// Adds a car holder as a root object at the start pose: "CarHolder" for Player1 and SinglePlayer,
// "CarHolderP2" for Player2. It holds the 24 catalogue cars as inactive children in carousel order,
// and carries the seat's car-enabler, which activates the chosen child every frame and points the
// follow camera at it.
platform::SceneObject& add_car_holder(platform::Scene& scene, Seat seat, platform::Vec3 position,
                                      platform::Quat rotation, const SeatWiring& wiring = {});

// One drivable car from `spec` as a new child of `parent`, at the parent's origin, active. Used by
// add_car_holder; tests and tools use it for a single car.
platform::SceneObject& add_player_car(platform::SceneObject& parent, const CarSpec& spec, Seat seat,
                                      platform::SceneObject* nitro_button = nullptr);
// The same as a root object at a pose.
platform::SceneObject& add_player_car(platform::Scene& scene, const CarSpec& spec, Seat seat,
                                      platform::Vec3 position, platform::Quat rotation,
                                      platform::SceneObject* nitro_button = nullptr);

// The bot: a root object named "Bot", tagged "bot", driven by CarAIMovement along `waypoints` (the
// path object whose descendants are the waypoints, usually the object named "Waypoints").
platform::SceneObject& add_bot_car(platform::Scene& scene, platform::SceneObject* waypoints,
                                   platform::Vec3 position, platform::Quat rotation,
                                   const BotTuning& tuning = {});

// The see-through ghost of a lap driven in catalogue car `car_index` (car 0 outside 0-23): a root
// object with the car's body and wheel models only, all in the ghost's glass, casting no shadow;
// no tag, body or collider, so nothing on the track meets it.
platform::SceneObject& add_ghost_car(platform::Scene& scene, int car_index);

// A car with wheels and no driver or tag, for spawners and scenery: rolls where it is dropped.
platform::SceneObject& add_parked_car(platform::Scene& scene, const CarSpec& spec, platform::Vec3 position,
                                      platform::Quat rotation);
// A CarSpawner template that drops a parked copy of catalogue car `car_index` (car 0 outside 0-23).
race::CarTemplate parked_car_template(int car_index);

// A motorbike for `seat` as a new child of `parent` (or a root object at a pose), active, tagged
// like the seat's cars: a body on two physics wheels driven by MotorbikeController, with wheel
// models, handlebars, a rear mudguard and a rider who leans into bends.
//   <bike>   RigidBody, Collider, MotorbikeController (reads the seat's axes), nitro, FallDetector
//     WheelF/WheelB            WheelCollider
//     WheelF/WheelB Model, Handles, RearMudGuard, Rider (Animator, animController)
platform::SceneObject& add_motorbike(platform::SceneObject& parent, std::string name, Seat seat,
                                     platform::SceneObject* nitro_button = nullptr);
platform::SceneObject& add_motorbike(platform::Scene& scene, std::string name, Seat seat, platform::Vec3 position,
                                     platform::Quat rotation, platform::SceneObject* nitro_button = nullptr);
// Player 2's bike beside player 1's same bike: its frame and mudguard in the second paint. Only
// what is drawn changes.
void paint_bike_apart(platform::SceneObject& bike);

// The arcade drives of the free-roam city's toon cars: no wheels, the body pushed, turned and held
// to the ground (NewCarDrive), or slid from side to side along world x (CarRGControl).
enum class ArcadeDrive { Body, Sideways };

// A car from `spec` on an arcade drive, as a new child of `parent`, active, tagged and wired like
// the seat's other cars (the player's controls feed the drive's move, so player 2 drives it too).
platform::SceneObject& add_arcade_car(platform::SceneObject& parent, const CarSpec& spec, Seat seat, ArcadeDrive drive,
                                      platform::SceneObject* nitro_button = nullptr);

// The menu carousel's cars: 24 display models (body and wheels, no physics) as children of
// `holder` in carousel order, all inactive; the carousel activates the one it shows.
void add_display_cars(platform::SceneObject& holder);

// Points the speed readout of every car at or under `root` (a holder, a pickers' car group) at
// `label`, the seat's HUD label.
void set_speed_label(platform::SceneObject& root, platform::TextLabel* label);

// The nitro component of the holder's first active car, or null: what a seat's nitro button presses.
vehicles::CarControlller* active_nitro(const platform::SceneObject& holder);

}  // namespace splitrace::scenes
