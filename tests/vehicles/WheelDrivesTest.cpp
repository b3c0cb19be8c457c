// The game's own wheel controller, its brake assist and the speed-sensitive steering, on a car of
// the catalogue in the real physics world.
#include <gtest/gtest.h>

#include <algorithm>

#include "car_rig.h"
#include "platform/clock.h"
#include "vehicles/Braking.h"
#include "vehicles/CarControllerrrr.h"
#include "vehicles/CarUserControl.h"
#include "vehicles/SterringControl.h"

namespace splitrace {
namespace {

using testing::CarRig;
using vehicles::Drivetrain;

// A catalogue car handed from the vehicle controller to the game's own wheel controller.
struct WheelRig : CarRig {
    // The member drive is initialised before this body runs, so its wheel pointers can be set
    // here. The vehicle controller and the player's input are switched off because they write to
    // the same wheels, and the torques they may have left are cleared.
    WheelRig() {
        controller.set_enabled(false);
        car.get<vehicles::CarUserControl>()->set_enabled(false);
        for (std::size_t i = 0; i < 4; ++i) wheel(i).motor_torque = wheel(i).brake_torque = 0.0f;
        drive.frontLeftWheel = &wheel(0);
        drive.frontRightWheel = &wheel(1);
        drive.rearLeftWheel = &wheel(2);
        drive.rearRightWheel = &wheel(3);
    }
    // Uses the car of the CarRig base, which is fully built before this member is.
    vehicles::CarControllerrrr& drive = car.add<vehicles::CarControllerrrr>();
};

// With the axis at -0.5 and the controller's default torque of 60, a driven wheel must get -30.
// The unknown drivetrain value must leave all four wheels as they were.
TEST(CarControllerrrr, DrivetrainPutsTheTorqueOnItsWheelsOnly) {
    struct Case {
        const char* what;
        Drivetrain drivetrain;
        bool front, rear;
    };
    const Case cases[] = {
        {"front-wheel drive", Drivetrain::FWD, true, false},
        {"rear-wheel drive", Drivetrain::RWD, false, true},
        {"four-wheel drive", Drivetrain::FourWD, true, true},
        {"an unknown value drives nothing", static_cast<Drivetrain>(7), false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        WheelRig rig;
        rig.drive.drivetrain = c.drivetrain;
        // A starting value of 11 tells a wheel the controller leaves untouched from one it sets to
        // zero: undriven wheels must still read 11 afterwards.
        for (std::size_t i = 0; i < 4; ++i) rig.wheel(i).motor_torque = 11.0f;  // left by another writer
        rig.hold("Vertical", -0.5f);
        rig.scene.run_frames(1);
        for (std::size_t i = 0; i < 4; ++i) {
            const bool driven = i < 2 ? c.front : c.rear;
            EXPECT_FLOAT_EQ(rig.wheel(i).motor_torque, driven ? -30.0f : 11.0f) << "wheel " << i;
            EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, 0.0f) << "no brakes";
        }
    }
}

// The steering angle is read after one frame at full lock, 30 degrees on the front pair and none
// behind. The axis is then centred before the throttle, so the car drives off straight.
TEST(CarControllerrrr, SteersTheFrontWheelsAndDrivesTheCarOff) {
    WheelRig rig;
    rig.drive.drivetrain = Drivetrain::RWD;
    // Ten times the default of 60, to bring the car past 15 km/h within the three seconds below.
    rig.drive.torque = 600.0f;
    rig.hold("Horizontal", 1.0f);
    rig.scene.run_frames(1);
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, 30.0f);
    EXPECT_FLOAT_EQ(rig.wheel(1).steer_angle, 30.0f);
    EXPECT_FLOAT_EQ(rig.wheel(2).steer_angle, 0.0f);
    rig.hold("Horizontal", 0.0f);
    rig.hold("Vertical", 1.0f);
    rig.run(3.0f);
    EXPECT_GT(rig.drive.speed(), 15.0f) << "km/h, through the drive interface";
    EXPECT_GT(rig.drive.engine_rpm(), 0.0f);
    EXPECT_EQ(rig.drive.current_gear(), 1);
}

// The axis is held at full right the whole time. The move must win for one frame, giving half of
// 30 degrees to the left, or -15, and the next frame must read 30 from the axis with no further
// call.
TEST(CarControllerrrr, AMoveThroughTheDriveInterfaceReplacesTheAxesForOneTick) {
    WheelRig rig;
    rig.drive.drivetrain = Drivetrain::FWD;
    rig.hold("Horizontal", 1.0f);
    rig.drive.move(-0.5f, 0.0f, -1.0f, 0.0f);  // player 2's controls: half left, brake
    rig.scene.run_frames(1);
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, -15.0f);
    EXPECT_FLOAT_EQ(rig.wheel(0).motor_torque, -60.0f) << "the footbrake drives backwards";
    rig.scene.run_frames(1);
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, 30.0f) << "then the axes again";
}

// One car goes through the stages in order: moving and pulled back, stopped and still pulled back,
// let go at rest, and throttle again. Each stage starts from the state the one before left, so
// they can't be reordered.
TEST(Braking, ClampsEveryWheelWhilePulledBackAndMovingThenLetsGo) {
    WheelRig rig;
    // Driving all four wheels means that the zero motor torque expected below is tested against a
    // real drive on each of them.
    rig.drive.drivetrain = Drivetrain::FourWD;
    rig.drive.torque = 400.0f;
    auto& brakes = rig.car.add<vehicles::Braking>();
    brakes.FL = &rig.wheel(0), brakes.FR = &rig.wheel(1), brakes.BL = &rig.wheel(2), brakes.BR = &rig.wheel(3);
    rig.hold("Vertical", 1.0f);
    rig.run(2.0f);
    ASSERT_GT(glm::length(rig.body.velocity()), 3.0f);

    // A light pull is enough for the full clamp. The drive alone would put -0.1 times 400, or -40,
    // on each wheel, so the zero motor torque shows that the brake assist has the last word in the
    // frame.
    rig.hold("Vertical", -0.1f);
    rig.scene.run_frames(1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, vehicles::Braking::clamp_torque) << "wheel " << i;
        EXPECT_FLOAT_EQ(rig.wheel(i).motor_torque, 0.0f) << "wheel " << i;
    }
    rig.run(3.0f);
    // The speed is signed along the car's nose, so a car that has already begun to reverse passes
    // too.
    EXPECT_LT(glm::dot(rig.body.velocity(), rig.car.forward()), 0.3f) << "the clamp stops the car";
    EXPECT_LT(rig.wheel(0).brake_torque, 1.0f) << "stopped, it lets go to reverse";

    rig.hold("Vertical", 0.0f);
    // Two seconds let any backward roll from the previous stage die out, because the parking
    // torque is expected only at rest.
    rig.run(2.0f);
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, vehicles::Braking::parking_torque) << "let go, at rest: held";
    rig.hold("Vertical", 1.0f);
    rig.scene.run_frames(1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, 0.0f) << "released by the throttle";
    rig.run(2.0f);
    EXPECT_GT(glm::length(rig.body.velocity()), 3.0f) << "and the car drives off again";
}

// There is no drive controller on this car, so the torques set by hand can be changed only by the
// brake assist. The 500 of brake must go to zero, and the 20 of motor must stay for reversing to
// work.
TEST(Braking, AtAStandstillPullingBackReleasesTheBrakesAndLeavesTheMotor) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    car.add<platform::RigidBody>().use_gravity = false;  // exactly at rest
    platform::WheelCollider* wheels[4];
    // The loop variable is a reference to the pointer, so the assignment fills the array itself.
    for (auto*& w : wheels) {
        w = &car.add_child("Wheel").add<platform::WheelCollider>();
        w->brake_torque = 500.0f;
        w->motor_torque = 20.0f;
    }
    auto& brakes = car.add<vehicles::Braking>();
    brakes.FL = wheels[0], brakes.FR = wheels[1], brakes.BL = wheels[2], brakes.BR = wheels[3];
    scene.input().hold_axis("Vertical", -1.0f);
    scene.run_frames(1);
    for (auto* w : wheels) {
        EXPECT_FLOAT_EQ(w->brake_torque, 0.0f);
        EXPECT_FLOAT_EQ(w->motor_torque, 20.0f);
    }
}

// The catalogue's cars on the wheel controller, as player 1 drives them (brake assist and all):
// each stands still when left alone, reaches its own top speed, and backs away under the brake.
TEST(WheelControllerCars, StandStillReachTheirTopSpeedAndReverse) {
    for (const int index : {1, 9, 13}) {  // Sprig, Hornet, Kestrel
        const CarSpec& spec = car_spec(index);
        SCOPED_TRACE(spec.name);
        // Ends the test if the catalogue gives this index another kind of controller, as the
        // checks below would then be about the wrong drive.
        ASSERT_EQ(spec.controller, "wheels");
        splitrace::testing::HeadlessScene scene;
        scenes::add_flat_ground(scene.scene(), platform::Vec3(0.0f), 2000.0f, 100.0f);
        platform::SceneObject& car = scenes::add_player_car(scene.scene(), spec, scenes::Seat::SinglePlayer,
                                                            CarRig::start, platform::identity_rotation());
        ASSERT_NE(car.get<vehicles::Braking>(), nullptr);
        scene.run_seconds(1.0f);
        const platform::Vec3 parked = car.position();
        // Rolling on freely at 0.2 m/s, the car would be 0.6 m away after three seconds. Staying
        // within 0.1 m therefore needs the parking brake to stop it.
        car.get<platform::RigidBody>()->set_velocity(platform::Vec3(0.0f, 0.0f, -0.2f));  // a nudge back
        scene.run_seconds(3.0f);
        EXPECT_LT(glm::length(car.position() - parked), 0.1f) << "no input: it stands";

        scene.input().hold_axis("Vertical", 1.0f);
        float fastest = 0.0f;
        for (int f = 0; f < 3000; ++f) {  // 60 s flat out
            scene.run_frames(1);
            fastest = std::max(fastest, glm::length(car.get<platform::RigidBody>()->velocity()) * 3.6f);
        }
        // The limits scale with each car's own catalogue speed: for a top speed of 200 km/h they
        // would be 190 and 204.
        EXPECT_GT(fastest, spec.top_speed * 0.95f);
        EXPECT_LT(fastest, spec.top_speed * 1.02f);

        scene.input().hold_axis("Vertical", -1.0f);
        scene.run_seconds(8.0f);  // brakes to a stop, then reverses
        // The minus sign makes travel against the car's nose positive, so a car still rolling
        // forwards gives a negative number and fails.
        const float backwards = -glm::dot(car.get<platform::RigidBody>()->velocity(), car.forward()) * 3.6f;
        EXPECT_GT(backwards, 10.0f) << "reversing";
    }
}

// The full lock is 25 degrees below the lower limit, 10 from there up to the upper one, and 3 from
// the upper limit on; a speed equal to a limit belongs to the faster band. With the limits swapped
// to 100 and 40, a speed of 70 is under the lower limit but past the other, and it gets 3.
TEST(SterringControl, LowersTheFullLockInThreeSpeedBands) {
    struct Case {
        const char* what;
        float lower, limit, kmh, angle;
    };
    const Case cases[] = {
        {"slow band", 40, 100, 39.9f, 25}, {"middle band starts", 40, 100, 40, 10},
        {"middle band ends", 40, 100, 99.9f, 10}, {"fast band", 40, 100, 100, 3},
        {"misconfigured, below both", 100, 40, 30, 25}, {"misconfigured, above both", 100, 40, 120, 3},
        {"misconfigured, between", 100, 40, 70, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        splitrace::testing::HeadlessScene scene;
        platform::SceneObject& car = scene.add_object("Car");
        auto& body = car.add<platform::RigidBody>();
        body.use_gravity = false;
        // The steering control writes its angle to this controller, which is where the test reads
        // it back.
        auto& controller = car.add<platform::VehicleController>();
        auto& steering = car.add<vehicles::SterringControl>();
        steering.LowerSpeedLimit = c.lower;
        steering.speedLimit = c.limit;
        // The velocity points along x, across the car's nose, so the speed must come from the
        // length of the velocity and not from its forward part.
        body.set_velocity(platform::Vec3(c.kmh / platform::kmh_per_ms, 0.0f, 0.0f));
        scene.clock().set_time_scale(0.0f);  // no step: the speed stays exactly as set
        scene.run_frames(1);
        EXPECT_NEAR(steering.speed, c.kmh, 1e-3f);
        EXPECT_FLOAT_EQ(controller.max_steer_angle, c.angle);
    }
}

}  // namespace
}  // namespace splitrace
