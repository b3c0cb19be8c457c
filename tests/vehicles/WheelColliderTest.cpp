// The physics wheels on their own: suspension carrying the car, contacts that see solid ground and
// never triggers, rolling, locking, and the pose the wheel models take.
#include <cmath>
#include <gtest/gtest.h>
#include <numbers>

#include "car_rig.h"
#include "platform/collider.h"
#include "vehicles/CarUserControl.h"

namespace splitrace {
namespace {

using testing::CarRig;

TEST(WheelCollider, SuspensionCarriesTheCarAtRestOnItsWheels) {
    CarRig rig;
    float load = 0.0f;
    for (std::size_t i = 0; i < 4; ++i) {
        const auto hit = rig.wheel(i).ground_hit();
        ASSERT_TRUE(hit) << "wheel " << i << " stands on the ground";
        load += hit->force;
        EXPECT_EQ(hit->collider, rig.ground.get<platform::Collider>());
        EXPECT_NEAR(hit->point.y, 0.0f, 1e-3f);
        platform::Vec3 position;
        platform::Quat rotation;
        rig.wheel(i).world_pose(position, rotation);
        EXPECT_NEAR(position.y, rig.wheel(i).radius, 0.02f) << "the wheel centre sits a radius above the ground";
    }
    EXPECT_NEAR(load, rig.body.mass * 9.81f, 0.03f * rig.body.mass * 9.81f) << "the springs hold the car's weight";
    EXPECT_LT(glm::length(rig.car.position() - CarRig::start), 0.05f) << "and it does not creep";
    // The springs push within the step, so a speed readout of a car at rest shows nothing.
    EXPECT_LT(glm::length(rig.body.velocity()), 0.01f);
}

// A wheel stops being called once it has joined its car; switched off and on again, by itself or
// through its object, it must join again and carry its corner once more.
TEST(WheelCollider, AWheelSwitchedOffAndOnAgainCarriesTheCarOnceMore) {
    for (const bool through_object : {false, true}) {
        SCOPED_TRACE(through_object ? "object set inactive" : "component disabled");
        CarRig rig;
        platform::WheelCollider& wheel = rig.wheel(0);
        const auto switch_wheel = [&](bool on) {
            if (through_object)
                wheel.object().set_active(on);
            else
                wheel.set_enabled(on);
        };
        switch_wheel(false);
        rig.run(1.0f);
        EXPECT_FALSE(wheel.ground_hit()) << "a switched-off wheel carries nothing";
        switch_wheel(true);
        rig.run(2.0f);
        float load = 0.0f;
        for (std::size_t i = 0; i < 4; ++i) {
            const auto hit = rig.wheel(i).ground_hit();
            ASSERT_TRUE(hit) << "wheel " << i << " stands on the ground again";
            load += hit->force;
        }
        EXPECT_GT(wheel.ground_hit()->force, 0.15f * rig.body.mass * 9.81f) << "and carries its corner";
        EXPECT_NEAR(load, rig.body.mass * 9.81f, 0.03f * rig.body.mass * 9.81f);
    }
}

TEST(WheelCollider, RaysPassThroughTriggers) {
    CarRig rig;
    // A gate-sized trigger around the front of the car, down to the ground.
    platform::SceneObject& gate = rig.scene.add_object("Gate");
    gate.set_position(CarRig::start + platform::Vec3(0.0f, 0.0f, 1.3f));
    gate.add<platform::Collider>().set_box({10.0f, 4.0f, 2.0f}, {0.0f, 2.0f, 0.0f}).set_trigger(true);
    rig.run(0.5f);
    for (std::size_t i : {0u, 1u}) {
        const auto hit = rig.wheel(i).ground_hit();
        ASSERT_TRUE(hit) << "a wheel over a trigger is not airborne";
        EXPECT_EQ(hit->collider, rig.ground.get<platform::Collider>());
    }
}

TEST(WheelCollider, RollingWheelTurnsAtGroundSpeed) {
    CarRig rig;
    rig.hold("Vertical", 1.0f);
    rig.run(2.0f);
    rig.hold("Vertical", 0.0f);
    rig.run(0.5f);
    const float ground = glm::dot(rig.body.velocity(), rig.car.forward());
    ASSERT_GT(ground, 5.0f);
    for (std::size_t i = 0; i < 4; ++i) {
        const float rim = rig.wheel(i).rpm() * 2.0f * std::numbers::pi_v<float> * rig.wheel(i).radius / 60.0f;
        EXPECT_NEAR(rim, ground, 0.05f * ground) << "wheel " << i;
    }
}

TEST(WheelCollider, HugeBrakeTorqueLocksTheWheelsAndTheCarSkidsToAStop) {
    CarRig rig;
    rig.hold("Vertical", 1.0f);
    rig.run(4.0f);
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);
    for (std::size_t i = 0; i < 4; ++i) {
        rig.wheel(i).motor_torque = 0.0f;
        rig.wheel(i).brake_torque = 1000000.0f;
    }
    rig.scene.run_frames(2);
    for (std::size_t i = 0; i < 4; ++i) {
        EXPECT_EQ(rig.wheel(i).rpm(), 0.0f);
        EXPECT_LT(rig.wheel(i).ground_hit()->forward_slip, -10.0f) << "skidding";
    }
    rig.run(6.0f);
    EXPECT_LT(glm::length(rig.body.velocity() * platform::Vec3(1, 0, 1)), 0.1f);
    EXPECT_GT(rig.car.up().y, 0.99f) << "upright, no tumbling from the lock";
}

TEST(WheelCollider, FreeWheelInTheAirSpinsDownAndTorqueSpinsItOnlySoFar) {
    CarRig rig;
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);  // only the test touches the wheels
    rig.body.set_kinematic(true);  // held up off the ground
    rig.car.set_position(CarRig::start + platform::Vec3(0.0f, 3.0f, 0.0f));
    platform::WheelCollider& wheel = rig.wheel(0);
    wheel.motor_torque = wheel.brake_torque = 0.0f;
    wheel.set_angular_velocity(500.0f * 2.0f * std::numbers::pi_v<float> / 60.0f);
    rig.scene.run_frames(1);
    ASSERT_FALSE(wheel.is_grounded());
    const float let_go = wheel.rpm();
    rig.run(1.0f);
    EXPECT_LT(wheel.rpm(), 0.9f * let_go) << "slowing";
    rig.run(10.0f);
    EXPECT_EQ(wheel.rpm(), 0.0f) << "at rest, not turned back";

    // The bot's torque on a wheel in the air: it spins up to where the drag holds it, not for ever.
    wheel.motor_torque = 420.0f;
    rig.run(5.0f);
    const float held = wheel.rpm();
    rig.run(30.0f);
    EXPECT_GT(held, 1000.0f);
    EXPECT_LT(wheel.rpm(), 5000.0f);
    EXPECT_NEAR(wheel.rpm(), held, 0.01f * held) << "steady";
}

TEST(WheelCollider, ModelPoseFollowsSteeringAndSpin) {
    CarRig rig;
    rig.hold("Horizontal", 1.0f);
    rig.run(0.1f);
    platform::Vec3 position;
    platform::Quat rotation;
    rig.wheel(0).world_pose(position, rotation);
    const float steer = glm::degrees(std::atan2((rotation * platform::world_forward).x, (rotation * platform::world_forward).z));
    EXPECT_NEAR(steer, rig.controller.max_steer_angle, 0.5f) << "the front wheel is turned to the right";

    rig.hold("Horizontal", 0.0f);
    rig.hold("Vertical", 0.3f);
    rig.run(0.1f);
    rig.wheel(2).world_pose(position, rotation);
    const platform::Vec3 spoke_before = rotation * platform::world_up;
    rig.scene.run_frames(1);
    rig.wheel(2).world_pose(position, rotation);
    EXPECT_GT(glm::length(rotation * platform::world_up - spoke_before), 1e-3f) << "a rolling wheel's model spins";
    // The visible wheel takes the pose in the frame tick.
    platform::SceneObject* model = rig.car.find("WheelRL Model");
    ASSERT_NE(model, nullptr);
    EXPECT_LT(glm::distance(model->position(), position), 1e-3f);
}

}  // namespace
}  // namespace splitrace
