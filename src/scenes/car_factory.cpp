#include "scenes/car_factory.h"

#include <array>
#include <string>

#include "cameras/CameraMotor.h"
#include "cameras/CameraMotor1.h"
#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/vehicle_controller.h"
#include "platform/wheel_collider.h"
#include "race/CarEnabler.h"
#include "race/CarEnablerP2.h"
#include "race/CarEnablerSinglePlayer.h"
#include "race/FallDetector.h"
#include "scenes/car_visuals.h"
#include "vehicles/CarAIMovement.h"
#include "vehicles/CarControlller1.h"
#include "vehicles/CarUserControl.h"
#include "vehicles/CarWheel.h"

namespace splitrace::scenes {

namespace {

using platform::Quat;
using platform::SceneObject;
using platform::Vec3;
using platform::WheelCollider;

// One body shape for every car: the cars differ in mass, engine, grip and steering.
constexpr float wheel_radius = 0.34f;             // metres
constexpr float suspension_travel = 0.25f;        // metres
constexpr float ride_frequency = 10.0f;           // rad/s of the sprung body on each spring
constexpr float ride_damping = 0.4f;              // share of critical damping
const Vec3 chassis_size{1.7f, 0.55f, 4.0f};       // metres
const Vec3 chassis_center{0.0f, 0.85f, 0.0f};
const Vec3 cabin_size{1.4f, 0.45f, 2.0f};
const Vec3 cabin_center{0.0f, 1.35f, -0.2f};
// Low, as the engine and the floor pan make it: the cars lean but do not tip in corners.
const Vec3 center_of_mass{0.0f, 0.5f, 0.05f};

struct WheelPlace {
    const char* name;
    Vec3 position;  // wheel object in the car's axes: where the suspension hangs from
    bool front;
};
// Hung so that a car at rest sits on its springs with the wheel centres at wheel_radius.
constexpr float mount_height = wheel_radius + suspension_travel - 9.81f / (ride_frequency * ride_frequency);
const std::array<WheelPlace, 4> wheel_places{{
    {"WheelFL", {-0.8f, mount_height, 1.3f}, true},
    {"WheelFR", {0.8f, mount_height, 1.3f}, true},
    {"WheelRL", {-0.8f, mount_height, -1.3f}, false},
    {"WheelRR", {0.8f, mount_height, -1.3f}, false},
}};

std::string seat_tag(Seat seat) { return seat == Seat::Player2 ? "player2" : "player1"; }

float slide_grip_of(const CarSpec& spec) {
    if (spec.car_class == "grippy") return 0.9f;
    if (spec.car_class == "drifty") return 0.7f;
    return 0.8f;
}

platform::DriveType drive_of(const CarSpec& spec) {
    if (spec.drive == "front") return platform::DriveType::FrontWheels;
    if (spec.drive == "all") return platform::DriveType::AllWheels;
    return platform::DriveType::RearWheels;
}

// The visible body and wheels, with nothing physical.
void add_models(SceneObject& car, const CarSpec& spec, const std::array<WheelCollider*, 4>* wheels) {
    SceneObject& body = car.add_child("Body");
    body.set_local_position(chassis_center);
    dress_body(body, spec);
    for (std::size_t i = 0; i < wheel_places.size(); ++i) {
        SceneObject& model = car.add_child(std::string(wheel_places[i].name) + " Model");
        model.set_local_position(wheel_places[i].position - Vec3(0.0f, suspension_travel, 0.0f));
        dress_wheel(model);
        if (wheels) model.add<vehicles::CarWheel>().targetWheel = (*wheels)[i];
    }
}

// The body, colliders, wheels and wheel models every driven car shares.
std::array<WheelCollider*, 4> add_chassis(SceneObject& car, const CarSpec& spec) {
    platform::RigidBody& body = car.add<platform::RigidBody>();
    body.mass = spec.mass;
    body.center_of_mass = center_of_mass;
    car.add<platform::Collider>().set_box(chassis_size, chassis_center);
    car.add_child("Cabin").add<platform::Collider>().set_box(cabin_size, cabin_center);

    const float corner_mass = spec.mass / 4.0f;
    std::array<WheelCollider*, 4> wheels{};
    for (std::size_t i = 0; i < wheel_places.size(); ++i) {
        SceneObject& w = car.add_child(wheel_places[i].name);
        w.set_local_position(wheel_places[i].position);
        WheelCollider& wheel = w.add<WheelCollider>();
        wheel.radius = wheel_radius;
        wheel.suspension_distance = suspension_travel;
        wheel.spring = corner_mass * ride_frequency * ride_frequency;
        wheel.damper = 2.0f * ride_damping * corner_mass * ride_frequency;
        wheel.forward_grip = spec.grip;
        wheel.sideways_grip = wheel_places[i].front ? spec.grip : spec.grip * spec.rear_grip;
        wheel.slide_grip = slide_grip_of(spec);
        wheel.force_app_point_distance = 0.25f;
        wheels[i] = &wheel;
    }
    add_models(car, spec, &wheels);
    return wheels;
}

void add_controller(SceneObject& car, const CarSpec& spec, const std::array<WheelCollider*, 4>& wheels) {
    platform::VehicleController& c = car.add<platform::VehicleController>();
    c.wheels = wheels;
    c.max_steer_angle = spec.max_steer_angle;
    c.drive = drive_of(spec);
    c.torque_curve = {{1000.0f, 0.6f * spec.peak_torque},
                      {spec.peak_torque_rpm, spec.peak_torque},
                      {spec.redline_rpm, 0.75f * spec.peak_torque}};
    c.redline_rpm = spec.redline_rpm;
    c.gear_ratios = spec.gear_ratios;
    c.final_drive = spec.final_drive;
    c.shift_up_rpm = spec.redline_rpm * 0.92f;
    c.shift_down_rpm = spec.redline_rpm * 0.45f;
    c.top_speed = spec.top_speed;
    c.brake_torque = spec.brake_torque;
    c.traction_control = spec.traction_control;
}

SceneObject& build_player_car(SceneObject& car, const CarSpec& spec, Seat seat, SceneObject* nitro_button) {
    const auto wheels = add_chassis(car, spec);
    add_controller(car, spec, wheels);
    car.add<vehicles::CarUserControl>().P2 = seat == Seat::Player2;
    vehicles::CarControlller& nitro = seat == Seat::Player2 ? car.add<vehicles::CarControlller1>()
                                                            : car.add<vehicles::CarControlller>();
    nitro.NitroSpeed = spec.nitro_speed;
    nitro.NitroButton = nitro_button;
    car.add<race::FallDetector>();
    return car;
}

}  // namespace

SceneObject& add_player_car(SceneObject& parent, const CarSpec& spec, Seat seat, SceneObject* nitro_button) {
    return build_player_car(parent.add_child(spec.name, seat_tag(seat)), spec, seat, nitro_button);
}

SceneObject& add_player_car(platform::Scene& scene, const CarSpec& spec, Seat seat, Vec3 position, Quat rotation,
                            SceneObject* nitro_button) {
    SceneObject& car = scene.add_object(spec.name, seat_tag(seat));
    car.set_pose(position, rotation);
    return build_player_car(car, spec, seat, nitro_button);
}

SceneObject& add_car_holder(platform::Scene& scene, Seat seat, Vec3 position, Quat rotation, const SeatWiring& wiring) {
    SceneObject& holder = scene.add_object(seat == Seat::Player2 ? "CarHolderP2" : "CarHolder");
    holder.set_pose(position, rotation);
    for (const CarSpec& spec : car_catalogue()) add_player_car(holder, spec, seat, wiring.nitro_button).set_active(false);
    SceneObject* camera = wiring.follow_camera;
    switch (seat) {
        case Seat::Player1:
            holder.add<race::CarEnabler>().cm = camera ? camera->get<CameraMotor>() : nullptr;
            break;
        case Seat::Player2:
            holder.add<race::CarEnablerP2>().cm = camera ? camera->get<CameraMotor1>() : nullptr;
            break;
        case Seat::SinglePlayer:
            holder.add<race::CarEnablerSinglePlayer>().cm = camera ? camera->get<CameraMotor1>() : nullptr;
            break;
    }
    return holder;
}

SceneObject& add_bot_car(platform::Scene& scene, SceneObject* waypoints, Vec3 position, Quat rotation,
                         const BotTuning& tuning) {
    SceneObject& car = scene.add_object("Bot", "bot");
    car.set_pose(position, rotation);
    const auto wheels = add_chassis(car, car_spec(tuning.car_index));
    vehicles::CarAIMovement& ai = car.add<vehicles::CarAIMovement>();
    ai.path = waypoints;
    ai.wheelFL = wheels[0];
    ai.wheelFR = wheels[1];
    ai.wheelBL = wheels[2];
    ai.wheelBR = wheels[3];
    ai.maxSpeed = tuning.max_speed;
    ai.maxMotorTorque = tuning.max_motor_torque;
    ai.maxSteerAngle = tuning.max_steer_angle;
    ai.bendSlowing = tuning.bend_slowing;
    car.add<race::FallDetector>();
    return car;
}

SceneObject& add_parked_car(platform::Scene& scene, const CarSpec& spec, Vec3 position, Quat rotation) {
    SceneObject& car = scene.add_object(spec.name);
    car.set_pose(position, rotation);
    add_chassis(car, spec);
    return car;
}

race::CarTemplate parked_car_template(int car_index) {
    return [car_index](platform::Scene& scene, Vec3 position, Quat rotation) -> SceneObject& {
        return add_parked_car(scene, car_spec(car_index), position, rotation);
    };
}

void add_display_cars(SceneObject& holder) {
    for (const CarSpec& spec : car_catalogue()) {
        SceneObject& car = holder.add_child(spec.name);
        add_models(car, spec, nullptr);
        car.set_active(false);
    }
}

vehicles::CarControlller* active_nitro(const SceneObject& holder) {
    for (const auto& car : holder.children())
        if (car->active_self())
            if (auto* nitro = car->get<vehicles::CarControlller>()) return nitro;
    return nullptr;
}

}  // namespace splitrace::scenes
