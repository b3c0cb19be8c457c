// The autopilot: it drives a player seat only through that seat's input axes, finds the seat's car
// and the waypoint loop in whatever scene is open, and gets round the hairpin loop like the bot.
#include <gtest/gtest.h>
#include <memory>

#include "platform/clock.h"
#include "platform/rigid_body.h"
#include "race/LapChecker.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/autopilot.h"
#include "vehicles/car_catalogue.h"

namespace splitrace {
namespace {

using platform::Vec3;

// Member order matters here: the scene is declared before the loop, so it already exists when the
// initializer list builds the loop inside it. The engine takes ownership of the autopilot, and the
// rig keeps only a plain pointer, good for as long as the scene lives.
struct LoopRig {
    explicit LoopRig(std::vector<std::string> seats) : loop(scenes::add_test_loop(scene.scene())) {
        autopilot = &scene.engine().add_service(std::make_unique<vehicles::Autopilot>(scene.engine()));
        autopilot->set_seats(std::move(seats));
    }
    // Cars face the loop's start rotation wherever they are placed, and the index picks the entry
    // in the car catalogue.
    platform::SceneObject& car(scenes::Seat seat, Vec3 at, int index = 3) {
        return scenes::add_player_car(scene.scene(), car_spec(index), seat, at, loop.start_rotation);
    }
    splitrace::testing::HeadlessScene scene;
    scenes::TestLoop loop;
    vehicles::Autopilot* autopilot = nullptr;
};

TEST(Autopilot, FeedsOnlyTheAxesOfItsSeat) {
    struct Case {
        const char* seat;
        const char* fed;
        const char* untouched;
    };
    // Both cars are present in both cases, so the untouched axis stays at zero because its seat
    // was not asked for, not because its car is absent.
    for (const Case c : {Case{"player1", "Vertical", "Vertical1"}, Case{"player2", "Vertical1", "Vertical"}}) {
        SCOPED_TRACE(c.seat);
        LoopRig rig({c.seat});
        rig.car(scenes::Seat::Player1, rig.loop.start_position);
        rig.car(scenes::Seat::Player2, rig.loop.second_position);
        rig.scene.run_frames(2);
        EXPECT_FLOAT_EQ(rig.scene.input().axis(c.fed), 1.0f) << "full throttle away from the grid";
        EXPECT_FLOAT_EQ(rig.scene.input().axis(c.untouched), 0.0f);
        EXPECT_FLOAT_EQ(rig.scene.input().axis("Jump"), 0.0f);
    }
}

TEST(Autopilot, FeedsNothingWithoutASeatsCarOrAWaypointLoop) {
    {
        LoopRig rig({"player1", "someone"});  // no car tagged player1 in the scene
        // The only car belongs to a seat that is not on the list, so its axis, Vertical1, has to
        // stay at zero as well.
        rig.car(scenes::Seat::Player2, rig.loop.start_position);
        rig.scene.run_frames(2);
        EXPECT_TRUE(rig.scene.input().axis("Vertical") == 0.0f && rig.scene.input().axis("Vertical1") == 0.0f);
    }
    {
        splitrace::testing::HeadlessScene scene;  // a car, but no "Waypoints"
        scenes::add_flat_ground(scene.scene());
        scenes::add_player_car(scene.scene(), car_spec(0), scenes::Seat::Player1, Vec3(0.0f), platform::identity_rotation());
        auto& autopilot = scene.engine().add_service(std::make_unique<vehicles::Autopilot>(scene.engine()));
        autopilot.set_seats({"player1"});
        scene.run_frames(2);
        EXPECT_FLOAT_EQ(scene.input().axis("Vertical"), 0.0f);
    }
}

TEST(Autopilot, NeverMovesTheCarItself) {
    LoopRig rig({"player1"});
    platform::SceneObject& car = rig.car(scenes::Seat::Player1, rig.loop.start_position);
    // These frames put the car under throttle before time stops. A later change of position could
    // then come only from something writing it directly, which is why the comparison below is
    // exact. The axis still reading 1 shows that the autopilot kept working meanwhile.
    rig.scene.run_frames(5);
    const Vec3 parked = car.position();
    rig.scene.clock().set_time_scale(0.0f);  // no physics steps: only the axes could move it
    rig.scene.run_frames(50);
    EXPECT_FLOAT_EQ(rig.scene.input().axis("Vertical"), 1.0f);
    EXPECT_EQ(car.position(), parked);
}

TEST(Autopilot, DrivesBothSeatsThreeLapsOfTheHairpinLoop) {
    LoopRig rig({"player1", "player2"});
    platform::SceneObject& one = rig.car(scenes::Seat::Player1, rig.loop.start_position, 0);
    // Starts ten units further back along z than the second grid place, with a different catalogue
    // car in each seat.
    platform::SceneObject& two = rig.car(scenes::Seat::Player2, rig.loop.second_position + Vec3(0, 0, -10.0f), 16);
    const race::LapChecker& laps = *rig.loop.lap_checker->get<race::LapChecker>();
    // Stops as soon as both counters reach 4, which the test takes as three completed laps, or
    // after 400 simulated seconds, 20000 frames at the default frame time.
    for (int second = 0; second < 400 && (laps.laps < 4 || laps.lapsP2 < 4); ++second) rig.scene.run_seconds(1.0f);
    EXPECT_GE(laps.laps, 4) << "player 1 completed three laps through every gate";
    EXPECT_GE(laps.lapsP2, 4) << "player 2 too";
    // The up vector's y is the cosine of the tilt, so above 0.9 means leaning less than about 26
    // degrees: neither car ended on its side or roof.
    EXPECT_GT(one.up().y, 0.9f);
    EXPECT_GT(two.up().y, 0.9f);
}

TEST(Autopilot, FollowsTheGameIntoTheNextScene) {
    LoopRig rig({"player1"});
    rig.car(scenes::Seat::Player1, rig.loop.start_position);
    // Driving first gives the autopilot a car and a loop in the old scene, so the switch tests
    // that it lets go of them and finds the new ones.
    rig.scene.run_seconds(2.0f);

    auto next = rig.scene.engine().make_scene("Next");
    scenes::add_test_loop(*next);
    platform::SceneObject& car = scenes::add_player_car(*next, car_spec(5), scenes::Seat::Player1,
                                                        Vec3(0.0f, 0.0f, 110.0f), platform::identity_rotation());
    // The move hands over the pointer and not the scene itself, so the reference to the new car
    // still holds afterwards.
    rig.scene.engine().open_scene(std::move(next));  // the old scene and its car are gone
    rig.scene.run_seconds(3.0f);
    // The new car starts with no rotation, facing +z, so a positive z speed is forward motion.
    EXPECT_GT(car.get<platform::RigidBody>()->velocity().z, 5.0f) << "the new scene's car is driven";
}

}  // namespace
}  // namespace splitrace
