// The game's own wheel controller, its brake assist and the speed-sensitive steering, on a car of
// the catalogue in the real physics world.
#include <gtest/gtest.h>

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
    WheelRig() {
        controller.set_enabled(false);
        car.get<vehicles::CarUserControl>()->set_enabled(false);
        for (std::size_t i = 0; i < 4; ++i) wheel(i).motor_torque = wheel(i).brake_torque = 0.0f;
        drive.frontLeftWheel = &wheel(0);
        drive.frontRightWheel = &wheel(1);
        drive.rearLeftWheel = &wheel(2);
        drive.rearRightWheel = &wheel(3);
    }
    vehicles::CarControllerrrr& drive = car.add<vehicles::CarControllerrrr>();
};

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

TEST(CarControllerrrr, SteersTheFrontWheelsAndDrivesTheCarOff) {
    WheelRig rig;
    rig.drive.drivetrain = Drivetrain::RWD;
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

TEST(Braking, ClampsEveryWheelWhilePulledBackAndMovingThenLetsGo) {
    WheelRig rig;
    rig.drive.drivetrain = Drivetrain::FourWD;
    rig.drive.torque = 400.0f;
    auto& brakes = rig.car.add<vehicles::Braking>();
    brakes.FL = &rig.wheel(0), brakes.FR = &rig.wheel(1), brakes.BL = &rig.wheel(2), brakes.BR = &rig.wheel(3);
    rig.hold("Vertical", 1.0f);
    rig.run(2.0f);
    ASSERT_GT(glm::length(rig.body.velocity()), 3.0f);

    rig.hold("Vertical", -0.1f);
    rig.scene.run_frames(1);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, vehicles::Braking::clamp_torque) << "wheel " << i;
        EXPECT_FLOAT_EQ(rig.wheel(i).motor_torque, 0.0f) << "wheel " << i;
    }
    rig.run(3.0f);
    EXPECT_LT(glm::length(rig.body.velocity()), 0.5f) << "the clamp stops the car";

    rig.hold("Vertical", 0.0f);
    rig.scene.run_frames(1);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_FLOAT_EQ(rig.wheel(i).brake_torque, 0.0f) << "released with the stick";
    rig.hold("Vertical", 1.0f);
    rig.run(2.0f);
    EXPECT_GT(glm::length(rig.body.velocity()), 3.0f) << "and the car drives off again";
}

TEST(Braking, AtAStandstillPullingBackReleasesTheBrakesAndLeavesTheMotor) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    car.add<platform::RigidBody>().use_gravity = false;  // exactly at rest
    platform::WheelCollider* wheels[4];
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
        auto& controller = car.add<platform::VehicleController>();
        auto& steering = car.add<vehicles::SterringControl>();
        steering.LowerSpeedLimit = c.lower;
        steering.speedLimit = c.limit;
        body.set_velocity(platform::Vec3(c.kmh / platform::kmh_per_ms, 0.0f, 0.0f));
        scene.clock().set_time_scale(0.0f);  // no step: the speed stays exactly as set
        scene.run_frames(1);
        EXPECT_NEAR(steering.speed, c.kmh, 1e-3f);
        EXPECT_FLOAT_EQ(controller.max_steer_angle, c.angle);
    }
}

}  // namespace
}  // namespace splitrace
