// The bot driver on real wheels: its waypoint list, the side it steers to, its speed cap and its
// reach, and three unaided laps of the hairpin test loop.
#include <functional>
#include <gtest/gtest.h>

#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"
#include "race/LapChecker.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/CarAIMovement.h"

namespace splitrace {
namespace {

using platform::Vec3;
using vehicles::CarAIMovement;

// A bot on flat ground at the origin facing +z, chasing the children of "Waypoints".
struct BotRig {
    BotRig() {
        scenes::add_flat_ground(scene.scene());
        path = &scene.add_object("Waypoints");
    }
    platform::SceneObject& waypoint(Vec3 at, platform::SceneObject* parent = nullptr) {
        platform::SceneObject& w = (parent ? *parent : *path).add_child("Waypoint");
        w.set_position(at);
        return w;
    }
    // Adds the bot, lets `tune` change its fields, then runs its start and one physics step.
    CarAIMovement& start(const std::function<void(CarAIMovement&)>& tune = {}) {
        car = &scenes::add_bot_car(scene.scene(), path, Vec3(0.0f), platform::identity_rotation());
        ai = car->get<CarAIMovement>();
        if (tune) tune(*ai);
        scene.run_frames(1);
        return *ai;
    }
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject* path = nullptr;
    platform::SceneObject* car = nullptr;
    CarAIMovement* ai = nullptr;
};

TEST(CarAIMovement, WaypointsAreTheActiveDescendantsInDepthFirstOrder) {
    BotRig rig;
    platform::SceneObject& a = rig.waypoint({0, 0, 100});
    platform::SceneObject& b = rig.waypoint({0, 0, 200}, &a);
    platform::SceneObject& c = rig.waypoint({0, 0, 300});
    platform::SceneObject& hidden = rig.waypoint({0, 0, 400});
    rig.waypoint({0, 0, 500}, &hidden);  // under an inactive waypoint: skipped with it
    hidden.set_active(false);
    platform::SceneObject& d = rig.waypoint({0, 0, 600});
    CarAIMovement& ai = rig.start();
    EXPECT_EQ(ai.waypoints(), (std::vector<platform::SceneObject*>{&a, &b, &c, &d}));

    hidden.set_active(true);
    rig.scene.run_frames(1);
    EXPECT_EQ(ai.waypoints().size(), 4u) << "built once at start: a waypoint activated later is never chased";
}

TEST(CarAIMovement, SteersTowardsTheSideOfTheWaypoint) {
    struct Case {
        const char* what;
        Vec3 waypoint;  // in the car's frame: the car sits at the origin facing +z
        float angle;    // degrees on both front wheels
    };
    const Case cases[] = {
        {"ahead and to the right", {10, 0, 10}, 45.0f * 10.0f / 14.142136f},
        {"dead ahead", {0, 0, 30}, 0.0f},
        {"straight to the left", {-5, 0, 0}, -45.0f},
        {"behind and slightly right", {1, 0, -10}, 45.0f / std::sqrt(101.0f)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig rig;
        rig.waypoint(c.waypoint);
        CarAIMovement& ai = rig.start([](CarAIMovement& bot) { bot.maxSteerAngle = 45.0f; });  // its own default
        EXPECT_NEAR(ai.wheelFL->steer_angle, c.angle, 0.01f);
        EXPECT_NEAR(ai.wheelFR->steer_angle, c.angle, 0.01f);
        EXPECT_EQ(ai.wheelBL->steer_angle, 0.0f);
        EXPECT_EQ(ai.wheelBR->steer_angle, 0.0f);
    }
}

TEST(CarAIMovement, WaypointOnTheCarKeepsTheLastSteerAngle) {
    BotRig rig;
    rig.waypoint({0, 0, 0});
    CarAIMovement& ai = rig.start([](CarAIMovement& bot) { bot.wheelFL->steer_angle = bot.wheelFR->steer_angle = 12.0f; });
    EXPECT_FLOAT_EQ(ai.wheelFL->steer_angle, 12.0f);
    EXPECT_FLOAT_EQ(ai.wheelFR->steer_angle, 12.0f);
}

TEST(CarAIMovement, SpeedIsTenTimesTheRimSpeedAndTheCapCutsTheMotor) {
    BotRig rig;
    rig.waypoint({0, 0, 1000});
    CarAIMovement& ai = rig.start();
    ai.maxSpeed = 100.0f;
    ai.maxMotorTorque = 80.0f;
    ai.wheelFL->radius = 0.35f;
    ai.wheelFL->set_angular_velocity(500.0f * 2.0f * 3.14159265f / 60.0f);  // 500 rpm
    rig.scene.run_frames(1);
    EXPECT_NEAR(ai.currentSpeed, 659.7f, 0.1f);
    for (auto* wheel : {ai.wheelFL, ai.wheelFR, ai.wheelBL, ai.wheelBR}) EXPECT_EQ(wheel->motor_torque, 0.0f);

    ai.wheelFL->set_angular_velocity(0.0f);
    rig.scene.run_frames(1);
    for (auto* wheel : {ai.wheelFL, ai.wheelFR, ai.wheelBL, ai.wheelBR}) EXPECT_EQ(wheel->motor_torque, 80.0f);
    for (auto* wheel : {ai.wheelFL, ai.wheelFR, ai.wheelBL, ai.wheelBR}) EXPECT_EQ(wheel->brake_torque, 0.0f) << "no brakes";
}

TEST(CarAIMovement, MovesOnOnlyWithinFiftyUnits) {
    struct Case {
        float distance;
        int node_after;
    };
    for (const Case c : {Case{50.0f, 0}, Case{49.99f, 1}}) {
        SCOPED_TRACE(c.distance);
        BotRig rig;
        rig.waypoint({0, 0, c.distance});
        rig.waypoint({0, 0, 500});
        EXPECT_EQ(rig.start().current_node(), c.node_after);
    }
}

TEST(CarAIMovement, ChasesTheLoopInOrderAndStartsOverAfterTheLast) {
    BotRig rig;
    for (float z : {10.0f, 20.0f, 30.0f}) rig.waypoint({0, 0, z});  // all within reach: one per step
    CarAIMovement& ai = rig.start();
    std::vector<int> order{ai.current_node()};
    for (int i = 0; i < 4; ++i) {
        rig.scene.run_frames(1);
        order.push_back(ai.current_node());
    }
    EXPECT_EQ(order, (std::vector<int>{1, 2, 0, 1, 2}));
}

TEST(CarAIMovement, PathWithoutActiveWaypointsLeavesTheBotIdle) {
    BotRig rig;
    rig.waypoint({0, 0, 100}).set_active(false);
    CarAIMovement& ai = rig.start();
    rig.scene.run_seconds(1.0f);
    EXPECT_TRUE(ai.waypoints().empty());
    EXPECT_EQ(ai.wheelFL->motor_torque, 0.0f);
    EXPECT_LT(glm::length(rig.car->position()), 0.1f);
}

TEST(CarAIMovement, FrontLeftWheelInTheAirLeavesTheSpeedToTheWheelsOnTheGround) {
    BotRig rig;
    rig.waypoint({0, 0, 1000});
    // A barrier block under the left of the floor pan: both left wheels hang in the air.
    platform::SceneObject& block = rig.scene.add_object("Block", "barrier");
    block.set_position({-0.6f, 0.475f, 0.0f});
    block.add<platform::Collider>().set_box({0.8f, 0.95f, 1.6f});
    CarAIMovement& ai = rig.start([](CarAIMovement& bot) { bot.set_enabled(false); });
    rig.car->set_pose({0.0f, 0.5f, 0.0f}, platform::euler_degrees(0.0f, 0.0f, -15.0f));
    rig.scene.run_seconds(2.0f);
    ASSERT_FALSE(ai.wheelFL->is_grounded());
    ASSERT_TRUE(ai.wheelFR->is_grounded() && ai.wheelBR->is_grounded());
    ai.wheelFL->set_angular_velocity(5000.0f * 2.0f * 3.14159265f / 60.0f);  // spinning freely
    ai.set_enabled(true);
    rig.scene.run_frames(1);
    EXPECT_LT(std::abs(ai.currentSpeed), 10.0f) << "the car stands still";
    EXPECT_EQ(ai.wheelFR->motor_torque, ai.maxMotorTorque) << "so it drives";
}

TEST(CarAIMovement, SlowsAndBrakesOnlyForTheBendItIsAskedTo) {
    struct Case {
        const char* what;
        float bend_slowing;
        float turn;   // degrees the waypoints ahead turn in all
        float cap;    // for a maxSpeed of 1000
        bool drives;  // at a speed of 800
        bool brakes;
    };
    const float quarter = 1000.0f / (1.0f + 2.0f * 3.14159265f / 2.0f);
    const Case cases[] = {
        {"no slowing: the cap stays flat", 0.0f, 90.0f, 1000.0f, true, false},
        {"a straight ahead", 2.0f, 0.0f, 1000.0f, true, false},
        {"a right angle ahead", 2.0f, 90.0f, quarter, false, true},
        {"a right angle the other way", 2.0f, -90.0f, quarter, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BotRig rig;
        // Waypoints each turned a little further, as a race lays them round a bend.
        for (int i = 0; i <= 8; ++i)
            rig.waypoint({0, 0, 100.0f + 10.0f * i}).set_rotation(platform::euler_degrees(0.0f, c.turn * float(i) / 8.0f, 0.0f));
        CarAIMovement& ai = rig.start([&](CarAIMovement& bot) {
            bot.maxSpeed = 1000.0f;
            bot.bendSlowing = c.bend_slowing;
            bot.bendLookahead = 8;
        });
        EXPECT_NEAR(ai.bend_cap(), c.cap, 0.5f);
        ai.wheelFL->set_angular_velocity(80.0f / platform::kmh_per_ms / ai.wheelFL->radius);  // 80 km/h: 800
        rig.scene.run_frames(1);
        EXPECT_NEAR(ai.currentSpeed, 800.0f, 1.0f);
        EXPECT_EQ(ai.wheelBR->motor_torque > 0.0f, c.drives);
        EXPECT_EQ(ai.wheelBR->brake_torque > 0.0f, c.brakes);
    }
}

TEST(CarAIMovement, BotAgainstABarrierBacksOutAndDrivesOnToItsWaypoint) {
    BotRig rig;
    // Spun round to face the barrier just off its nose, with the road going off to the right.
    rig.waypoint({80, 0, 5});
    rig.waypoint({300, 0, 5});
    platform::SceneObject& wall = rig.scene.add_object("Barrier", "barrier");
    wall.set_position({0.0f, 0.75f, 3.05f});
    wall.add<platform::Collider>().set_box({40.0f, 1.5f, 1.5f});
    CarAIMovement& ai = rig.start([](CarAIMovement& bot) { bot.maxSpeed = 300.0f; });
    bool backed_out = false;
    for (int frame = 0; frame < 50 * 20 && ai.current_node() == 0; ++frame) {
        rig.scene.run_frames(1);
        backed_out = backed_out || ai.backing_out();
    }
    EXPECT_TRUE(backed_out) << "it ran into the barrier";
    EXPECT_EQ(ai.current_node(), 1) << "and got away to its waypoint within 20 s";
}

TEST(CarAIMovement, BotThatCannotBackOutIsSetUprightFacingItsWaypoint) {
    BotRig rig;
    rig.waypoint({60, 0, 0});  // straight to the right
    // Penned in nose and tail: neither driving nor backing gets it anywhere.
    for (float z : {-3.1f, 3.1f}) {
        platform::SceneObject& wall = rig.scene.add_object("Barrier", "barrier");
        wall.set_position({0.0f, 0.75f, z});
        wall.add<platform::Collider>().set_box({20.0f, 1.5f, 1.0f});
    }
    CarAIMovement& ai = rig.start([](CarAIMovement& bot) { bot.maxSteerAngle = 0.0f; });  // it cannot steer out
    (void)ai;
    // Three back-outs, each after 2 s without getting anywhere, then the fourth stop resets it.
    rig.scene.run_seconds(12.0f);
    EXPECT_LT(rig.car->forward().x, 0.5f) << "backing out first, still facing the way it came";
    rig.scene.run_seconds(8.0f);
    EXPECT_GT(rig.car->forward().x, 0.95f) << "turned to face the waypoint";
    EXPECT_GT(rig.car->up().y, 0.95f);
}

TEST(CarAIMovement, BotDrivesThreeLapsOfTheHairpinLoopUnaided) {
    splitrace::testing::HeadlessScene scene;
    const scenes::TestLoop loop = scenes::add_test_loop(scene.scene());
    platform::SceneObject& bot = scenes::add_bot_car(scene.scene(), loop.waypoints, loop.start_position, loop.start_rotation);
    const CarAIMovement& ai = *bot.get<CarAIMovement>();
    const race::LapChecker& laps = *loop.lap_checker->get<race::LapChecker>();

    int wraps = 0;  // times the bot went from the last waypoint back to the first
    int last_node = 0;
    Vec3 last_position = bot.position();
    for (int second = 0; second < 400 && (laps.lapsBot < 4 || wraps < 3); ++second) {
        for (int frame = 0; frame < 50; ++frame) {
            scene.run_frames(1);
            if (ai.current_node() < last_node) ++wraps;
            last_node = ai.current_node();
        }
        if (second % 10 == 9) {
            ASSERT_GT(glm::distance(bot.position(), last_position), 20.0f) << "stuck at " << second << " s";
            last_position = bot.position();
        }
    }
    EXPECT_GE(wraps, 3) << "three times round the waypoint loop";
    EXPECT_GE(laps.lapsBot, 4) << "three laps counted by the start line";
    EXPECT_GT(bot.up().y, 0.9f);
}

}  // namespace
}  // namespace splitrace
