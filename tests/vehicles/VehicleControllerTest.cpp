// The vehicle controller and its physics wheels on a flat mesh in the real Bullet world: the move
// operation's clamps, brake then reverse, and that the car grips, slides, rolls to a stop and can
// end up on its roof.
#include <cmath>
#include <gtest/gtest.h>

#include "car_rig.h"
#include "platform/collider.h"
#include "vehicles/CarUserControl.h"

namespace splitrace {
namespace {

using testing::CarRig;

// One rig serves the whole table, since a row passes all four arguments and so leaves nothing of
// the row before in the results. No frame runs in between: the getters and the steering angles
// must change within the call itself.
TEST(VehicleController, MoveClampsEachArgumentToItsRange) {
    // The first four numbers go into move, the last four must come back from the getters. The
    // footbrake changes sign on the way: -0.5 goes in and a brake of 0.5 comes out.
    struct Case {
        const char* what;
        float steering, acceleration, footbrake, handbrake;
        float steer, throttle, brake, handbrake_out;
    };
    // Comparisons with NaN are false, so an ordinary clamp can let it through. EXPECT_FLOAT_EQ
    // against 0 fails on NaN, which makes the last row prove that it was replaced.
    const float nan = std::nanf("");
    const Case cases[] = {
        {"steering beyond full right", 2.0f, 0, 0, 0, 1.0f, 0, 0, 0},
        {"steering beyond full left", -3.0f, 0, 0, 0, -1.0f, 0, 0, 0},
        {"half steering", 0.5f, 0, 0, 0, 0.5f, 0, 0, 0},
        {"throttle beyond full", 0, 1.5f, 0, 0, 0, 1.0f, 0, 0},
        {"negative acceleration gives no throttle", 0, -1.0f, 0, 0, 0, 0, 0, 0},
        {"positive footbrake is no brake", 0, 0, 0.7f, 0, 0, 0, 0, 0},
        {"footbrake beyond full", 0, 0, -2.0f, 0, 0, 0, 1.0f, 0},
        {"half footbrake", 0, 0, -0.5f, 0, 0, 0, 0.5f, 0},
        {"handbrake beyond full", 0, 0, 0, 5.0f, 0, 0, 0, 1.0f},
        {"negative handbrake", 0, 0, 0, -1.0f, 0, 0, 0, 0},
        {"not a number counts as nothing", nan, nan, nan, nan, 0, 0, 0, 0},
    };
    CarRig rig;
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);  // only the test moves the car
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        rig.controller.move(c.steering, c.acceleration, c.footbrake, c.handbrake);
        EXPECT_FLOAT_EQ(rig.controller.steering(), c.steer);
        EXPECT_FLOAT_EQ(rig.controller.throttle(), c.throttle);
        EXPECT_FLOAT_EQ(rig.controller.brake(), c.brake);
        EXPECT_FLOAT_EQ(rig.controller.handbrake(), c.handbrake_out);
        for (std::size_t i : {0u, 1u})
            EXPECT_FLOAT_EQ(rig.wheel(i).steer_angle, c.steer * rig.controller.max_steer_angle);
        for (std::size_t i : {2u, 3u})
            EXPECT_FLOAT_EQ(rig.wheel(i).steer_angle, 0.0f) << "the rear wheels never steer";
    }
}

// The scene is not stepped between the moves, so the car keeps the standstill it settled into and
// the torques come from the moves alone.
TEST(VehicleController, WheelTorquesFollowTheMoveAtRest) {
    CarRig rig;  // Gecko: all four wheels driven
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);
    // A footbrake of 1 lies on the side that counts as no brake, so this is plain full throttle.
    rig.controller.move(0, 1, 1, 0);
    for (std::size_t i = 0; i < 4; ++i) EXPECT_GT(rig.wheel(i).motor_torque, 0.0f) << "throttle drives wheel " << i;
    rig.controller.move(0, 0, 0, 1);
    for (std::size_t i : {2u, 3u}) EXPECT_GE(rig.wheel(i).brake_torque, rig.controller.handbrake_torque);
    for (std::size_t i : {0u, 1u}) EXPECT_LT(rig.wheel(i).brake_torque, rig.controller.handbrake_torque) << "handbrake is rear only";
    // At rest a held footbrake is already slow enough to reverse.
    rig.controller.move(0, -1, -1, 0);
    EXPECT_TRUE(rig.controller.reversing());
    for (std::size_t i = 0; i < 4; ++i) EXPECT_LT(rig.wheel(i).motor_torque, 0.0f);
}

TEST(VehicleController, MaximumSteeringAngleIsWritableAndTakesEffectAtTheNextMove) {
    CarRig rig;
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);
    rig.controller.move(1, 0, 0, 0);
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, car_spec(3).max_steer_angle);
    // Writing the field must leave the wheels where they are; the next move multiplies its
    // steering by the new value, so -1 gives -10 degrees.
    rig.controller.max_steer_angle = 10.0f;
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, car_spec(3).max_steer_angle) << "not before the next move";
    rig.controller.move(-1, 0, 0, 0);
    EXPECT_FLOAT_EQ(rig.wheel(0).steer_angle, -10.0f);
    EXPECT_FLOAT_EQ(rig.wheel(1).steer_angle, -10.0f);
}

TEST(VehicleController, HeldBrakeStopsTheCarThenReversesIt) {
    CarRig rig;
    // Here the user control stays enabled, so the held axis reaches the controller the way a
    // player's input does.
    rig.hold("Vertical", 1.0f);
    rig.run(5.0f);
    ASSERT_GT(rig.speed(), 60.0f);

    rig.hold("Vertical", -1.0f);
    float last = rig.speed();
    int steps = 0;
    // The speed is tested just before each frame, so the frame that follows must still brake. If
    // the car never slows enough, the last comparison still increments steps to 501 and the
    // assertion after the loop fails.
    while (rig.speed() > rig.controller.reverse_below_speed && steps++ < 500) {
        rig.scene.run_frames(1);
        EXPECT_FALSE(rig.controller.reversing()) << "brakes, does not reverse, at " << rig.speed() << " km/h";
        EXPECT_LE(rig.speed(), last + 0.01f) << "slows every step while braking";
        for (std::size_t i = 0; i < 4; ++i) EXPECT_LE(rig.wheel(i).motor_torque, 0.0f);
        last = rig.speed();
    }
    ASSERT_LT(steps, 500) << "the brakes stopped the car";
    rig.run(6.0f);
    EXPECT_TRUE(rig.controller.reversing());
    EXPECT_EQ(rig.controller.current_gear(), -1);
    // Speed is signed along the car's forward direction, so reversing reads negative.
    EXPECT_NEAR(rig.speed(), -rig.controller.reverse_top_speed, 3.0f) << "reverses up to its top reverse speed";

    rig.hold("Vertical", 1.0f);
    rig.run(3.0f);
    EXPECT_FALSE(rig.controller.reversing());
    EXPECT_GT(rig.speed(), 10.0f) << "throttle drives forward again";
}

TEST(VehicleController, CarRollsToAStopWhenLetGo) {
    CarRig rig;
    rig.hold("Vertical", 1.0f);
    rig.run(4.0f);
    rig.hold("Vertical", 0.0f);
    // The speed is sampled after a second without throttle, to make sure the car is really
    // coasting and was not stopped at once by letting go.
    rig.run(1.0f);
    const float coasting = rig.speed();
    ASSERT_GT(coasting, 40.0f);
    rig.run(40.0f);
    EXPECT_LT(std::abs(rig.speed()), 1.0f);
    // A second look with a tighter limit catches a car that creeps or rocks back after it has
    // stopped.
    rig.run(5.0f);
    EXPECT_LT(std::abs(rig.speed()), 0.5f) << "and stays stopped";
}

TEST(VehicleController, CarGripsInAGentleTurnAndSlidesUnderTheHandbrake) {
    CarRig rig(4);  // a drifty car
    rig.hold("Vertical", 1.0f);
    while (rig.speed() < 60.0f) rig.run(0.1f);
    rig.hold("Vertical", 0.2f);
    rig.hold("Horizontal", 0.05f);  // a couple of degrees: a wide curve
    rig.run(2.0f);
    // Headings wrap at 360 degrees. Adding 360 before the mod keeps the difference positive across
    // north: from 358 to 6 gives 6 - 358 + 360 = 8.
    const float heading_before = rig.car.euler_angles().y;
    rig.run(1.0f);
    EXPECT_GT(glm::mod(rig.car.euler_angles().y - heading_before + 360.0f, 360.0f), 5.0f) << "turns right";
    for (std::size_t i : {2u, 3u}) EXPECT_LT(std::abs(rig.wheel(i).ground_hit()->sideways_slip), 1.0f) << "the rear grips";

    rig.hold("Vertical", 0.0f);
    rig.hold("Horizontal", 1.0f);
    rig.hold("Jump", 1.0f);
    // Keeps the largest slip of the 50 frames, as the slide may build up late or be over by the
    // last one. Frames in which the wheel has no ground contact are skipped.
    float slide = 0.0f;
    for (int i = 0; i < 50; ++i) {
        rig.scene.run_frames(1);
        if (const auto hit = rig.wheel(2).ground_hit()) slide = std::max(slide, std::abs(hit->sideways_slip));
    }
    EXPECT_GT(slide, 5.0f) << "the locked rear wheels let the tail swing out";
    EXPECT_EQ(rig.wheel(2).rpm(), 0.0f) << "the handbrake locks the rear wheels";
}

TEST(VehicleController, CarLaunchesStraightAtFullThrottle) {
    for (int index : {2, 4, 16, 20}) {  // heavy, drifty, grippy, the strongest drifty
        SCOPED_TRACE(car_spec(index).name);
        CarRig rig(index);
        rig.hold("Vertical", 1.0f);
        rig.run(8.0f);
        EXPECT_GT(rig.speed(), 100.0f);
        // The rig starts at heading 0, and a slight drift to the left may read as 359. Taking the
        // smaller of the heading and 360 minus it gives 1 degree for that, the distance from
        // straight ahead.
        const float heading = rig.car.euler_angles().y;
        EXPECT_LT(std::min(heading, 360.0f - heading), 2.0f) << "wheelspin does not swap the car's ends";
    }
}

TEST(VehicleController, CarClassesDiffer) {
    // Builds a fresh rig per call, so neither car inherits speed or position from the other.
    // EXPECT_NEAR then fails a car that falls short of its top speed as well as one that runs past
    // it.
    const auto top_speed = [](int index) {
        CarRig rig(index);
        rig.hold("Vertical", 1.0f);
        rig.run(30.0f);
        return rig.speed();
    };
    // Heavy and fast against light and quick; each stops at its own top speed.
    EXPECT_NEAR(top_speed(18), car_spec(18).top_speed, 6.0f);
    EXPECT_NEAR(top_speed(0), car_spec(0).top_speed, 6.0f);
    // Checks the catalogue itself: with a tolerance of 6 km/h on both runs, cars with similar top
    // speeds could pass without differing.
    EXPECT_GT(car_spec(18).top_speed, car_spec(0).top_speed + 50.0f);

    // The grippy car takes a full-lock turn tighter than the drifty one.
    const auto yaw_rate = [](int index) {
        // Both cars enter the turn at just over 80 km/h with the throttle still held, so the
        // turning rate about the vertical axis compares their grip rather than their speed.
        CarRig rig(index);
        rig.hold("Vertical", 1.0f);
        while (rig.speed() < 80.0f) rig.run(0.1f);
        rig.hold("Horizontal", 1.0f);
        rig.run(1.5f);
        return std::abs(rig.body.angular_velocity().y);
    };
    EXPECT_GT(yaw_rate(16), yaw_rate(4));
}

TEST(VehicleController, CarBeachedWithOneSideInTheAirDrivesOffForwardsOrBackwards) {
    struct Case {
        const char* what;
        int car;
        float vertical;
    };
    const Case cases[] = {
        {"front-wheel drive, throttle", 0, 1.0f},
        {"front-wheel drive, reverse", 0, -1.0f},
        {"rear-wheel drive, throttle", 2, 1.0f},
        {"rear-wheel drive, reverse", 2, -1.0f},
        {"all-wheel drive, throttle", 3, 1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CarRig rig(c.car);
        // A barrier block under the left of the floor pan, between the axles: the car rests on it and
        // on its right wheels, both left wheels hanging in the air.
        platform::SceneObject& block = rig.scene.add_object("Block", "barrier");
        // The box is given in full sizes, so a centre at half its 0.95 m height stands it on the
        // ground. Across the car it reaches from 1.0 m to 0.2 m left of the middle, clear of the
        // right wheels.
        block.set_position(CarRig::start + platform::Vec3(-0.6f, 0.475f, 0.0f));
        block.add<platform::Collider>().set_box({0.8f, 0.95f, 1.6f}).friction = 0.3f;
        // The roll of -15 degrees lowers the right side and lifts the left over the block; the
        // extra half metre lets the car drop onto it and settle.
        rig.car.set_pose(CarRig::start + platform::Vec3(0.0f, 0.5f, 0.0f), platform::euler_degrees(0.0f, 0.0f, -15.0f));
        rig.run(2.0f);
        // Wheels 0 and 2 are the left ones, 1 and 3 the right ones. These are assertions because
        // driving off proves nothing unless the car was really beached. A two-wheel-drive car now
        // has one driven wheel hanging and one on the ground.
        ASSERT_FALSE(rig.wheel(0).is_grounded() || rig.wheel(2).is_grounded()) << "the left wheels hang in the air";
        ASSERT_TRUE(rig.wheel(1).is_grounded() && rig.wheel(3).is_grounded());
        ASSERT_LT(glm::length(rig.body.velocity()), 0.1f) << "beached";

        const platform::Vec3 beached = rig.car.position();
        rig.hold("Vertical", c.vertical);
        rig.run(4.0f);
        EXPECT_GT(glm::distance(rig.car.position(), beached), 4.0f) << "off the block within four seconds";
        EXPECT_GT(rig.car.up().y, 0.99f) << "back on four wheels";
        EXPECT_LT(rig.controller.engine_rpm(), rig.controller.redline_rpm) << "never stuck on the fuel cut";
    }
}

TEST(VehicleController, EngineCannotSpinAWheelInTheAirBeyondItsRedline) {
    CarRig rig(2);  // rear-wheel drive
    // A kinematic body ignores gravity and forces, so the car stays at the height set next and the
    // driven wheels never meet the road.
    rig.body.set_kinematic(true);  // held up off the ground
    rig.car.set_position(CarRig::start + platform::Vec3(0.0f, 3.0f, 0.0f));
    rig.hold("Vertical", 1.0f);
    rig.run(10.0f);
    // Engine speed is wheel speed times this overall ratio, so the redline divided by it is the
    // wheel's limit in first gear. With a redline of 7000 and a ratio of 14, say, that is 500 rpm,
    // and the bounds below become 250 and 525.
    const float first_gear = rig.controller.gear_ratios.front() * rig.controller.final_drive;
    for (std::size_t i : {2u, 3u}) {
        EXPECT_FALSE(rig.wheel(i).is_grounded());
        EXPECT_GT(rig.wheel(i).rpm(), 0.5f * rig.controller.redline_rpm / first_gear) << "the engine spins it up";
        EXPECT_LT(rig.wheel(i).rpm(), 1.05f * rig.controller.redline_rpm / first_gear) << "but only to the redline";
    }
}

TEST(VehicleController, CarCanEndUpOnItsRoofAndStaysThere) {
    splitrace::testing::HeadlessScene scene;
    scenes::add_flat_ground(scene.scene());
    // A car without the fall guard of the race cars.
    platform::SceneObject& car = scenes::add_parked_car(scene.scene(), car_spec(0), {0, 0, 0}, platform::identity_rotation());
    scene.run_seconds(1.0f);
    // Thrown up at 6 m/s, the car is in the air for about 2 * 6 / 9.81 = 1.2 s. At 2.8 rad/s it
    // rolls about 3.4 rad in that time, a little over half a turn, and so comes down on its roof.
    car.get<platform::RigidBody>()->set_velocity({0.0f, 6.0f, 0.0f});
    car.get<platform::RigidBody>()->set_angular_velocity({0.0f, 0.0f, 2.8f});
    scene.run_seconds(6.0f);
    // An up vector below -0.9 means within about 26 degrees of fully upside down.
    EXPECT_LT(car.up().y, -0.9f) << "upside down";
    EXPECT_LT(glm::length(car.get<platform::RigidBody>()->velocity()), 0.5f) << "lying still";
    for (const auto& child : car.children()) {
        if (const auto* wheel = child->get<platform::WheelCollider>()) {
            EXPECT_FALSE(wheel->is_grounded()) << child->name() << " reaches no ground from the roof";
        }
    }
}

}  // namespace
}  // namespace splitrace
