#include "scenes/car_factory.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <functional>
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
#include "race/GridHold.h"
#include "scenes/car_visuals.h"
#include "scenes/palette.h"
#include "vehicles/CarAIMovement.h"
#include "vehicles/CarControlller1.h"
#include "vehicles/CarUserControl.h"
#include "vehicles/CarWheel.h"
#include "vehicles/Braking.h"
#include "vehicles/CarControllerrrr.h"
#include "vehicles/CarRGControl.h"
#include "vehicles/NewCarDrive.h"
#include "vehicles/MotorbikeController.h"
#include "vehicles/SterringControl.h"
#include "vehicles/Speedometer.h"
#include "vehicles/animController.h"
#include "platform/animator.h"
#include "platform/material.h"
#include "platform/mesh.h"
#include "platform/mesh_renderer.h"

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

// What a vehicle's presentation machine does with animController's parameters: one layer eases
// between idle, accelerating (the tail squats), at speed and decelerating (the nose dives), the
// other leans into a bend.
void add_lean_animation(SceneObject& figure) {
    platform::Animator& anim = figure.add<platform::Animator>();
    platform::AnimationLayer motion;
    motion.states = {{"Idle", {}},
                     {"Accelerating", {Vec3(0.0f, -0.03f, 0.0f), Vec3(-2.0f, 0.0f, 0.0f)}},
                     {"InSpeed", {}},
                     {"Decelerating", {Vec3(0.0f, -0.02f, 0.0f), Vec3(2.0f, 0.0f, 0.0f)}}};
    motion.transitions = {{"Idle", "Accelerating", "IdleToAcc", true},
                          {"Accelerating", "InSpeed", "AccToInSpeed", true},
                          {"Accelerating", "Decelerating", "AccToDcc", true},
                          {"InSpeed", "Decelerating", "InSpeedToDcc", true},
                          {"Decelerating", "Idle", "IdleToAcc", false},
                          {"Decelerating", "Accelerating", "AccToDcc", false}};
    platform::AnimationLayer lean;
    lean.states = {{"Upright", {}},
                   {"LeanRight", {Vec3(0.05f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, -6.0f)}},
                   {"LeanLeft", {Vec3(-0.05f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 6.0f)}}};
    lean.transitions = {{"", "LeanRight", "RightTurn", true},
                        {"", "LeanLeft", "LeftTurn", true},
                        {"LeanRight", "Upright", "RightTurn", false},
                        {"LeanLeft", "Upright", "LeftTurn", false}};
    anim.layers = {motion, lean};
    figure.add<vehicles::animController>();
}

// The visible body and wheels, with nothing physical.
void add_models(SceneObject& car, const CarSpec& spec, const std::array<WheelCollider*, 4>* wheels) {
    SceneObject& body = car.add_child("Body");
    body.set_local_position(chassis_center);
    dress_body(body, spec);
    if (wheels) add_lean_animation(body);  // a car on wheels squats, dives and leans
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

// Speed bands of the speed-sensitive steering, km/h: full lock for manoeuvring, a third of it at
// racing speed, and only a touch on a fast straight, where a flick would spin the car.
constexpr float slow_steering_below = 100.0f;
constexpr float fast_steering_from = 200.0f;
// The gear the game's own wheel controller stands for: it has no gearbox, and first gear's pull at
// every speed would spin the tyres of a two-wheel drive from the line to the top.
constexpr std::size_t wheel_controller_gear = 2;

// The game's own wheel controller: the catalogue's engine at its peak, through a middle gear, as a
// fixed torque shared by the driven wheels, and the brake assist on the seat's own stick (player 2's
// copy of the car reads player 2's), which also holds a car left alone, as on a sloping grid.
void add_wheel_controller(SceneObject& car, const CarSpec& spec, Seat seat, const std::array<WheelCollider*, 4>& wheels) {
    vehicles::CarControllerrrr& c = car.add<vehicles::CarControllerrrr>();
    c.drivetrain = spec.drive == "front" ? vehicles::Drivetrain::FWD
                   : spec.drive == "all" ? vehicles::Drivetrain::FourWD
                                         : vehicles::Drivetrain::RWD;
    const float driven = c.drivetrain == vehicles::Drivetrain::FourWD ? 4.0f : 2.0f;
    const float gear = spec.gear_ratios.empty()
                           ? 1.0f
                           : spec.gear_ratios[std::min(wheel_controller_gear, spec.gear_ratios.size() - 1)];
    const float wheel_torque = spec.peak_torque * gear * spec.final_drive;
    c.torque = wheel_torque / driven;
    // No engine means no top speed: the body's drag gives it the catalogue's, where it takes all
    // of the pull.
    const float pull = wheel_torque / wheel_radius / spec.mass;  // m/s²
    car.get<platform::RigidBody>()->linear_damping = 1.0f - std::exp(-pull / (spec.top_speed / 3.6f));
    c.maxSteeringAngle = spec.max_steer_angle;
    c.frontLeftWheel = wheels[0], c.frontRightWheel = wheels[1], c.rearLeftWheel = wheels[2], c.rearRightWheel = wheels[3];
    c.frontLeftTransform = car.find("WheelFL Model");
    c.frontRightTransform = car.find("WheelFR Model");
    c.rearLeftTransform = car.find("WheelRL Model");
    c.rearRightTransfrom = car.find("WheelRR Model");
    vehicles::Braking& brakes = car.add<vehicles::Braking>();
    brakes.P2 = seat == Seat::Player2;
    brakes.FL = wheels[0], brakes.FR = wheels[1], brakes.BL = wheels[2], brakes.BR = wheels[3];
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
    vehicles::SterringControl& steering = car.add<vehicles::SterringControl>();
    steering.LowerSpeedLimit = slow_steering_below;
    steering.speedLimit = fast_steering_from;
}

// What every player's vehicle carries whatever drives it: the speed readout, the seat's nitro and
// the fall guard.
void add_seat_equipment(SceneObject& car, Seat seat, float nitro_speed, SceneObject* nitro_button) {
    car.add<vehicles::Speedometer>();
    vehicles::CarControlller& nitro = seat == Seat::Player2 ? car.add<vehicles::CarControlller1>()
                                                            : car.add<vehicles::CarControlller>();
    nitro.NitroSpeed = nitro_speed;
    nitro.NitroButton = nitro_button;
    car.add<race::FallDetector>();
}

SceneObject& build_motorbike(SceneObject& bike, Seat seat, SceneObject* nitro_button);

SceneObject& build_player_car(SceneObject& car, const CarSpec& spec, Seat seat, SceneObject* nitro_button) {
    if (spec.body == "bike") {
        SceneObject& bike = build_motorbike(car, seat, nitro_button);
        bike.add<race::GridHold>().P2 = seat == Seat::Player2;
        return bike;
    }
    const auto wheels = add_chassis(car, spec);
    // The controls first: a drive that reads its move in its own tick then has it the same step.
    car.add<vehicles::CarUserControl>().P2 = seat == Seat::Player2;
    if (spec.controller == "wheels")
        add_wheel_controller(car, spec, seat, wheels);
    else
        add_controller(car, spec, wheels);
    add_seat_equipment(car, seat, spec.nitro_speed, nitro_button);
    car.add<race::GridHold>().P2 = seat == Seat::Player2;  // last: it brakes after the controllers have set the wheels
    return car;
}

// The motorbike's frame: one body on two wheels in line, the rider's weight low between them.
constexpr float bike_mass = 220.0f;                 // kg, with the rider
constexpr float bike_wheel_radius = 0.33f;          // metres
constexpr float bike_travel = 0.2f;                 // metres of suspension
constexpr float bike_wheel_base = 1.4f;             // metres between the axles
constexpr float bike_mount = bike_wheel_radius + bike_travel - 9.81f / (ride_frequency * ride_frequency);
// Of the speed lost to the air each second: little enough that the rear wheel reaches the top
// speed, enough that a boost fades once spent.
constexpr float bike_drag = 0.02f;
const Vec3 bike_frame_size{0.45f, 0.7f, 1.7f};

// The catalogue's motorbike: its top speed and nitro.
const CarSpec& bike_spec() {
    static const CarSpec& spec = [] () -> const CarSpec& {
        for (const CarSpec& c : car_catalogue())
            if (c.body == "bike") return c;
        return car_spec(0);
    }();
    return spec;
}
const Vec3 bike_frame_center{0.0f, 0.8f, 0.0f};

// The bike's models, made once and shared by every bike.
struct BikeLooks {
    std::shared_ptr<const platform::Mesh> frame, wheel, bars, guard, rider;
    // The frame and mudguard in the second paint, for player 2 on the same bike as player 1.
    std::shared_ptr<const platform::Mesh> frame_apart, guard_apart;
    std::shared_ptr<platform::Material> paint;
};

const BikeLooks& bike_looks() {
    static const BikeLooks looks = [] {
        using platform::MeshBuilder;
        using platform::Vec4;
        const Vec4 red{0.85f, 0.1f, 0.1f, 1.0f}, dark{0.12f, 0.12f, 0.14f, 1.0f}, chrome{0.75f, 0.75f, 0.78f, 1.0f};
        const auto frame = [&](Vec4 paint, const char* name) {
            return MeshBuilder()
                .box(bike_frame_center + Vec3(0.0f, 0.05f, 0.1f), Vec3(0.35f, 0.35f, 1.0f), paint)
                .box(bike_frame_center + Vec3(0.0f, 0.25f, -0.35f), Vec3(0.3f, 0.1f, 0.6f), dark)
                .build(name);
        };
        const auto guard = [](Vec4 paint, const char* name) {
            return MeshBuilder().box(Vec3(0.0f, 0.0f, -0.2f), Vec3(0.18f, 0.04f, 0.45f), paint).build(name);
        };
        const Vec4 apart(second_paint(Vec3(red)), 1.0f);
        BikeLooks l;
        l.frame = frame(red, "Motorbike frame");
        l.frame_apart = frame(apart, "Motorbike frame, second paint");
        l.wheel = MeshBuilder().cylinder_x(Vec3(0.0f), bike_wheel_radius, 0.12f, 16, dark).build("Motorbike wheel");
        l.bars = MeshBuilder().box(Vec3(0.0f), Vec3(0.7f, 0.05f, 0.05f), chrome).build("Motorbike handlebars");
        l.guard = guard(red, "Motorbike mudguard");
        l.guard_apart = guard(apart, "Motorbike mudguard, second paint");
        l.rider = MeshBuilder()
                      .box(Vec3(0.0f, 0.25f, 0.0f), Vec3(0.4f, 0.55f, 0.3f), Vec4(0.15f, 0.25f, 0.6f, 1.0f))
                      .box(Vec3(0.0f, 0.65f, 0.05f), Vec3(0.26f, 0.26f, 0.28f), dark)
                      .build("Motorbike rider");
        l.paint = platform::make_material("Motorbike");
        return l;
    }();
    return looks;
}

void show(SceneObject& o, const std::shared_ptr<const platform::Mesh>& mesh) {
    o.add<platform::MeshRenderer>(mesh, bike_looks().paint);
}

constexpr float bike_axle_z(bool front) { return (front ? 0.5f : -0.5f) * bike_wheel_base; }

// The bike's visible parts, with nothing physical: also the carousel's display bike.
void add_bike_models(SceneObject& bike) {
    show(bike.add_child("Frame"), bike_looks().frame);
    for (const bool front : {true, false}) {
        SceneObject& model = bike.add_child(front ? "WheelF Model" : "WheelB Model");
        model.set_local_position(Vec3(0.0f, bike_mount - bike_travel, bike_axle_z(front)));
        show(model, bike_looks().wheel);
    }
    SceneObject& handles = bike.add_child("Handles");
    handles.set_local_position(Vec3(0.0f, 1.15f, 0.55f));
    show(handles, bike_looks().bars);
    SceneObject& guard = bike.add_child("RearMudGuard");
    guard.set_local_position(Vec3(0.0f, 0.75f, -0.6f));
    show(guard, bike_looks().guard);
    SceneObject& rider = bike.add_child("Rider");
    rider.set_local_position(Vec3(0.0f, 1.0f, -0.1f));
    show(rider, bike_looks().rider);
}

SceneObject& build_motorbike(SceneObject& bike, Seat seat, SceneObject* nitro_button) {
    platform::RigidBody& body = bike.add<platform::RigidBody>();
    body.mass = bike_mass;
    bike.add<platform::Collider>().set_box(bike_frame_size, bike_frame_center);
    add_bike_models(bike);

    bike.add<vehicles::CarUserControl>().P2 = seat == Seat::Player2;  // before the bike reads its move
    vehicles::MotorbikeController& moto = bike.add<vehicles::MotorbikeController>();
    const float wheel_mass = bike_mass / 2.0f;
    for (const bool front : {true, false}) {
        SceneObject& w = bike.add_child(front ? "WheelF" : "WheelB");
        w.set_local_position(Vec3(0.0f, bike_mount, bike_axle_z(front)));
        WheelCollider& wheel = w.add<WheelCollider>();
        wheel.radius = bike_wheel_radius;
        wheel.mass = 12.0f;
        wheel.suspension_distance = bike_travel;
        wheel.spring = wheel_mass * ride_frequency * ride_frequency;
        wheel.damper = 2.0f * ride_damping * wheel_mass * ride_frequency;
        wheel.forward_grip = 1.1f;
        // Motorbike tyres hold more across than a car's, and a front that washes out past its peak
        // drops the bike: the balance steers into the lean to stand it up, which only works while
        // more steering still gives more side force. With the cars' 1.1 and break-away the bike
        // fell in bends the autopilot and players take at racing lean.
        wheel.sideways_grip = 1.5f;
        wheel.slide_grip = 1.0f;
        (front ? moto.WColForward : moto.WColBack) = &wheel;
        (front ? moto.wheelF : moto.wheelB) = bike.find(front ? "WheelF Model" : "WheelB Model");
    }
    moto.p2 = seat == Seat::Player2;
    moto.wheelRadius = bike_wheel_radius;
    // Low, with the rider crouched: the tyres' side forces then roll the bike less, and it stays
    // balanced through the test loop's hairpin whether or not a key is held (which lowers the
    // lean weight).
    moto.comy = 0.45f;
    moto.com = Vec3(0.0f, moto.comy, 0.0f);
    body.center_of_mass = moto.com;
    // A soft front brake: the autopilot and a player brake hard leaned over into a hairpin, and a
    // strong one sends the bike below lowSpeed mid-lean, where the balance overshoots.
    moto.maxForwardBrake = 60.0f;
    moto.controlOmega = 60.0f;  // more weight on the lean rate damps the swing out of a bend
    moto.lowSpeed = 10.0f;
    moto.maxBackBrake = 250.0f;
    moto.maxMotorTorque = 220.0f;
    moto.ArtificialAcceleration = 900.0f;
    // The catalogue's top speed, held by the engine's ceiling and the air: without drag the bike
    // had none, and a nitro on top of it carried it far past every car.
    moto.topSpeed = bike_spec().top_speed;
    body.linear_damping = bike_drag;
    moto.handles = bike.find("Handles");
    moto.RearMudGuard = bike.find("RearMudGuard");
    add_lean_animation(*bike.find("Rider"));

    // Driven through its drive like every car; the speed readout, nitro and fall guard are the cars'.
    // The catalogue's boost for its car of that name, as the same push per kilogram on the bike.
    add_seat_equipment(bike, seat, bike_spec().nitro_speed * bike_mass / bike_spec().mass, nitro_button);
    return bike;
}

// An arcade car's body: a box that clears the ground, carried on four spheres at its corners that
// slide on it; the drive gives the grip. A box sliding on the ground caught on the edges of its
// triangles, lost its speed in jolts and sank into them under the drive's extra weight.
const Vec3 arcade_hull_size{1.7f, 0.7f, 4.0f};
const Vec3 arcade_hull_center{0.0f, 0.8f, 0.0f};
constexpr float arcade_skid_radius = 0.3f;
constexpr float arcade_skid_x = 0.6f, arcade_skid_z = 1.5f;  // metres from the middle
constexpr float arcade_pull = 0.4f;      // NewCarDrive speed per kilogram: 4 m/s² of push
constexpr float arcade_turn = 0.5f;      // turnspeed per kilogram
constexpr float arcade_hold = 0.5f;      // GravityMultiplier per kilogram: 5 m/s² more weight
constexpr float arcade_top_speed = 130.0f;  // km/h without the ground's drag: some 80 on it

}  // namespace

void paint_bike_apart(SceneObject& bike) {
    for (const auto& [part, mesh] : {std::pair{"Frame", bike_looks().frame_apart}, std::pair{"RearMudGuard", bike_looks().guard_apart}})
        if (SceneObject* o = bike.find(part))
            if (auto* shown = o->get<platform::MeshRenderer>()) shown->mesh = mesh;
}

SceneObject& add_arcade_car(SceneObject& parent, const CarSpec& spec, Seat seat, ArcadeDrive drive, SceneObject* nitro_button) {
    SceneObject& car = parent.add_child(spec.name, seat_tag(seat));
    platform::RigidBody& body = car.add<platform::RigidBody>();
    body.mass = spec.mass;
    body.center_of_mass = Vec3(0.0f, 0.3f, 0.0f);
    body.angular_damping = 0.95f;  // a released stick stops the turn within a second
    car.add<platform::Collider>().set_box(arcade_hull_size, arcade_hull_center).friction = 0.05f;
    for (const float x : {-arcade_skid_x, arcade_skid_x})
        for (const float z : {-arcade_skid_z, arcade_skid_z})
            car.add_child("Skid")
                .add<platform::Collider>()
                .set_sphere(arcade_skid_radius, Vec3(x, arcade_skid_radius, z))
                .friction = 0.0f;
    add_models(car, spec, nullptr);
    car.add<vehicles::CarUserControl>().P2 = seat == Seat::Player2;
    if (drive == ArcadeDrive::Body) {
        vehicles::NewCarDrive& d = car.add<vehicles::NewCarDrive>();
        d.speed = spec.mass * arcade_pull;
        d.turnspeed = spec.mass * arcade_turn;
        d.GravityMultiplier = spec.mass * arcade_hold;
        // The push never lets up: the air gives the toy its top speed.
        body.linear_damping = 1.0f - std::exp(-arcade_pull * 10.0f / (arcade_top_speed / 3.6f));
    } else {
        car.add<vehicles::CarRGControl>();
    }
    add_seat_equipment(car, seat, spec.nitro_speed, nitro_button);
    car.add<race::GridHold>().P2 = seat == Seat::Player2;  // last: it brakes after the controllers have set the wheels
    return car;
}

void set_speed_label(SceneObject& root, platform::TextLabel* label) {
    if (auto* readout = root.get<vehicles::Speedometer>()) readout->txt = label;
    for (const auto& child : root.children()) set_speed_label(*child, label);
}

SceneObject& add_motorbike(SceneObject& parent, std::string name, Seat seat, SceneObject* nitro_button) {
    return build_motorbike(parent.add_child(std::move(name), seat_tag(seat)), seat, nitro_button);
}

SceneObject& add_motorbike(platform::Scene& scene, std::string name, Seat seat, Vec3 position, Quat rotation,
                           SceneObject* nitro_button) {
    SceneObject& bike = scene.add_object(std::move(name), seat_tag(seat));
    bike.set_pose(position, rotation);
    return build_motorbike(bike, seat, nitro_button);
}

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

SceneObject& add_ghost_car(platform::Scene& scene, int car_index) {
    const CarSpec& spec = car_spec(car_index);
    SceneObject& car = scene.add_object("Ghost " + spec.name);
    add_models(car, spec, nullptr);
    const std::function<void(SceneObject&)> see_through = [&](SceneObject& o) {
        for (const auto& component : o.components())
            if (auto* drawn = dynamic_cast<platform::MeshRenderer*>(component.get())) {
                drawn->material = material(Surface::Ghost);
                drawn->casts_shadow = false;
            }
        for (const auto& child : o.children()) see_through(*child);
    };
    see_through(car);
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
        if (spec.body == "bike")
            add_bike_models(car);
        else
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
