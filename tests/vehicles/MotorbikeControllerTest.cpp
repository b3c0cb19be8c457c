// The motorbike on the real physics world: it stays upright ridden straight and through a bend,
// rights itself when fallen or on R, moves its weight forward in a stoppie, and gets round the test
// loop under the autopilot without a fall.
#include <cmath>
#include <gtest/gtest.h>
#include <memory>
#include <optional>

#include "platform/log.h"
#include "platform/raw_input.h"
#include "platform/rigid_body.h"
#include "platform/wheel_collider.h"
#include "race/LapChecker.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "support/headless_scene.h"
#include "vehicles/CarControlller.h"
#include "vehicles/MotorbikeController.h"
#include "vehicles/autopilot.h"

namespace splitrace {
namespace {

using platform::Vec3;
using vehicles::MotorbikeController;

// The line must equal the logged text exactly. If the controller's wording changes, change it here
// too, because tests that expect zero crashes depend on this match; the fallen-bike test, which
// expects one, shows that the text still fits.
int crashes(testing::HeadlessScene& scene) {
    int n = 0;
    for (const auto& line : scene.log().tail())
        if (line == "Crashed & Reseted") ++n;
    return n;
}

// A bike on a flat ground reaching 1000 m either way along z from the origin. The default start at
// z -900 leaves 1900 m of road ahead. The controller is dereferenced during construction, so the
// factory must have put one on the bike.
struct BikeRig {
    explicit BikeRig(scenes::Seat seat = scenes::Seat::SinglePlayer, Vec3 at = Vec3(0.0f, 0.0f, -900.0f))
        : ground(scenes::add_flat_ground(scene.scene(), Vec3(0.0f), 1000.0f, 100.0f)),
          bike(scenes::add_motorbike(scene.scene(), "Bike", seat, at, platform::identity_rotation())),
          moto(*bike.get<MotorbikeController>()) {
        scene.log().set_echo(false);
    }
    // The value stays on the axis over later frames until another hold replaces it.
    void hold(std::string_view axis, float value) { scene.input().hold_axis(axis, value); }
    // Runs `seconds`, returning the largest roll seen, degrees.
    float ride(float seconds) {
        float worst = 0.0f;
        // A frame is 0.02 s, so 4 s makes 200 frames. The cast drops a part frame.
        for (int f = 0; f < static_cast<int>(seconds / 0.02f); ++f) {
            scene.run_frames(1);
            // The roll is taken as an absolute value, so a lean to either side counts.
            worst = std::max(worst, std::abs(moto.roll()));
        }
        return worst;
    }
    // Members are built in the order they are declared, and the three references below come from
    // objects made in this scene. It has to stay first.
    testing::HeadlessScene scene;
    platform::SceneObject& ground;
    platform::SceneObject& bike;
    MotorbikeController& moto;
};

// A speed worked out from a previous position still at the origin would read 900 m in a 0.02 s
// frame, about 45000 m/s. The start far from the origin is what makes such a first reading
// visible.
TEST(MotorbikeController, FirstTickMeasuresTheBikeStandingStillWhereverItStands) {
    BikeRig rig;  // 900 metres from the origin
    rig.scene.run_frames(1);
    EXPECT_LT(rig.moto.measured_speed(), 1.0f) << "not the distance from the origin in one step";
    EXPECT_EQ(crashes(rig.scene), 0);
}

// Straight riding comes first to gain speed, then the bend under light throttle. Vertical is kept
// at 0.3 because a released axis puts the front brake full on, which would mix braking into the
// bend.
TEST(MotorbikeController, StaysUprightRiddenStraightAndThroughABend) {
    BikeRig rig;
    rig.hold("Vertical", 1.0f);
    EXPECT_LT(rig.ride(4.0f), 3.0f) << "straight: upright";
    EXPECT_GT(rig.moto.measured_speed(), 15.0f);
    EXPECT_NEAR(rig.bike.position().x, 0.0f, 0.5f) << "and on its line";
    rig.hold("Vertical", 0.3f);
    rig.hold("Horizontal", 1.0f);
    const float heading_before = rig.bike.euler_angles().y;
    const float worst = rig.ride(3.0f);
    EXPECT_GT(worst, 5.0f) << "it leans into the bend";
    EXPECT_LT(worst, rig.moto.preventGlitchAngle);
    // Adding 360 before the remainder keeps a turn across north positive: from 350 to 20 degrees
    // gives -330 + 360 = 30. A turn to the left by 10 degrees gives 350, which the upper limit of
    // 180 then rejects.
    const float turned = std::fmod(rig.bike.euler_angles().y - heading_before + 360.0f, 360.0f);
    EXPECT_GT(turned, 20.0f) << "and turns right";
    EXPECT_LT(turned, 180.0f);
    EXPECT_EQ(crashes(rig.scene), 0);
}

TEST(MotorbikeController, BrakesAndTorquesFollowTheVerticalAxis) {
    struct Case {
        const char* what;
        float vertical;
        float motor, front, back;  // shares of maxMotorTorque, maxForwardBrake, maxBackBrake
    };
    // The motor's share is the axis value itself, sign included, while the brake shares at -0.4
    // are 0.5 in front and 0.3 behind. The released case differs from a light pull: the front
    // brake goes to its full value and the back one to none.
    const Case cases[] = {
        {"pulled back: brakes and drives backwards", -0.4f, -0.4f, 0.5f, 0.3f},
        {"released: the front brake full, nothing else", 0.0f, 0.0f, 1.0f, 0.0f},
        {"throttle: no brakes", 0.6f, 0.6f, 0.0f, 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        BikeRig rig;
        rig.hold("Vertical", 1.0f);
        rig.ride(4.0f);  // well above lowSpeed, where the lean adds no throttle
        // Stops the case here if the bike is too slow, since the lean would then add its own
        // throttle and the motor torque would no longer be the axis share alone.
        ASSERT_GT(rig.moto.measured_speed(), rig.moto.lowSpeed);
        rig.hold("Vertical", c.vertical);
        // One frame is enough for the new axis value to reach the wheels, and it leaves the speed
        // nearly as it was.
        rig.scene.run_frames(1);
        EXPECT_NEAR(rig.moto.WColBack->motor_torque, c.motor * rig.moto.maxMotorTorque, 1e-3f);
        EXPECT_NEAR(rig.moto.WColForward->brake_torque, c.front * rig.moto.maxForwardBrake, 1e-3f);
        EXPECT_NEAR(rig.moto.WColBack->brake_torque, c.back * rig.moto.maxBackBrake, 1e-3f);
    }
}

// Without a counted key the weight goes from 45 to 46 in the first frame and has stopped at 61
// after thirty more; at one a frame unchecked it would reach 76. With Q held it is 44 after the
// first frame and still 44 at the end. The throttle, steering and nitro keys must give the same
// numbers as no key.
TEST(MotorbikeController, TheLeanWeightSettlesWithinItsBandAndGivesWayWhileAKeyIsHeld) {
    struct Case {
        const char* what;
        std::optional<platform::Key> key;
        bool key_held;  // as the lean weight counts it
    };
    // The seat keys stand in for the on-screen controls, which are touches, never keys.
    const Case cases[] = {{"no key", std::nullopt, false},
                          {"Q held", platform::Key::Q, true},
                          {"the throttle key held", platform::Key::W, false},
                          {"player 2's steering key held", platform::Key::Left, false},
                          {"the nitro key held", platform::Key::Space, false}};
    for (const auto& [what, key, key_held] : cases) {
        SCOPED_TRACE(what);
        BikeRig rig;
        rig.moto.controlAngle = 25.0f;  // below the band: brought up to 45 first
        // The key is never released, so it counts as held through both checks.
        if (key) rig.scene.engine().raw_input().press_key(*key);
        rig.scene.run_frames(1);
        EXPECT_FLOAT_EQ(rig.moto.controlAngle, key_held ? 44.0f : 46.0f);
        rig.scene.run_frames(30);
        EXPECT_FLOAT_EQ(rig.moto.controlAngle, key_held ? 44.0f : 61.0f);
    }
}

TEST(MotorbikeController, TopsOutAtTheCataloguesSpeedAndABoostFadesBackToIt) {
    BikeRig rig;
    // This second ground is centred at z 2000 and so begins at 1000, where the first one ends. The
    // test runs for about 41 s, which at 200 km/h is some 2.3 km, more than the 1.9 km the first
    // ground leaves ahead of the bike.
    scenes::add_flat_ground(rig.scene.scene(), Vec3(0.0f, 0.0f, 2000.0f), 1000.0f, 100.0f);  // 4 km of road
    rig.hold("Vertical", 1.0f);
    float fastest = 0.0f;
    for (int f = 0; f < 1000; ++f) {  // 20 s flat out
        rig.scene.run_frames(1);
        // Metres per second times 3.6 gives km/h, so 55 m/s reads as 198, inside the expected
        // range of 190 to 205.
        fastest = std::max(fastest, rig.moto.measured_speed() * 3.6f);
    }
    EXPECT_GT(fastest, 190.0f) << "reaches its top speed";
    EXPECT_LT(fastest, 205.0f) << "and no more";
    EXPECT_LT(rig.ride(0.1f), 3.0f) << "upright all the way";
    // The boost comes from a second component on the same bike, not from the motorbike controller.
    auto& nitro = *rig.bike.get<vehicles::CarControlller>();
    nitro.NitroPressed();
    for (int f = 0; f < 300; ++f) {  // the boost's 5 s, and a second more
        rig.scene.run_frames(1);
        // The highest speed carries over from the first run. That run ended below 205, so the
        // limit of 280 is a limit on the boosted speed.
        fastest = std::max(fastest, rig.moto.measured_speed() * 3.6f);
    }
    EXPECT_LT(fastest, 280.0f) << "the boost adds about what it adds to a car";
    // Another 15 s at full throttle, so the drop back under 205 is the boost fading and not the
    // rider letting go.
    rig.scene.run_frames(750);
    EXPECT_LT(rig.moto.measured_speed() * 3.6f, 205.0f) << "and fades once spent";
    EXPECT_EQ(crashes(rig.scene), 0);
}

// Player 1's axes stay held in the second half, so the bike has to pull away on Vertical1 with the
// other pair still set.
TEST(MotorbikeController, OnlyItsOwnPlayersAxesRideIt) {
    BikeRig rig(scenes::Seat::Player2);
    ASSERT_TRUE(rig.moto.p2);
    rig.hold("Vertical", 1.0f);
    rig.hold("Horizontal", 1.0f);
    rig.ride(2.0f);
    EXPECT_LT(rig.moto.measured_speed(), 0.5f) << "player 1's axes do nothing to player 2's bike";
    rig.hold("Vertical1", 1.0f);
    rig.ride(2.0f);
    EXPECT_GT(rig.moto.measured_speed(), 5.0f);
}

// The count must be exactly one after a single frame, and the bike must already be upright by
// then. Two more seconds without a further line show that standing it up does not lead to another
// fall.
TEST(MotorbikeController, AFallenBikeIsStoodUpInTheSameTickKeepingItsHeading) {
    BikeRig rig;
    rig.scene.run_frames(5);
    // Taken after five frames, when the bike has had time to settle on its springs, so the height
    // compared below is that of a standing bike.
    const Vec3 at = rig.bike.position();
    // The second angle is the heading and the third the roll. The heading of 70 degrees must
    // survive while the roll of 41 is removed.
    rig.bike.set_rotation(platform::euler_degrees(0.0f, 70.0f, 41.0f));  // just past preventGlitchAngle
    rig.scene.run_frames(1);
    EXPECT_EQ(crashes(rig.scene), 1);
    EXPECT_FALSE(rig.moto.is_fallen());
    EXPECT_NEAR(rig.moto.roll(), 0.0f, 1.0f);
    EXPECT_NEAR(rig.bike.euler_angles().y, 70.0f, 1.0f);
    EXPECT_NEAR(rig.bike.position().y, at.y + 0.1f, 0.05f) << "raised by 0.1 off the ground";
    rig.ride(2.0f);
    EXPECT_EQ(crashes(rig.scene), 1) << "and stays up";
}

// A roll of 20 degrees is well short of a fall, so only the key can stand the bike up here, and
// the crash count has to stay at zero.
TEST(MotorbikeController, TheRKeyResetsTheBikeOnce) {
    BikeRig rig;
    rig.scene.run_frames(10);
    rig.bike.set_rotation(platform::euler_degrees(0.0f, 30.0f, 20.0f));  // leaning, not fallen
    const float y = rig.bike.position().y;
    rig.scene.engine().raw_input().press_key(platform::Key::R);
    rig.scene.run_frames(1);
    const float raised = rig.bike.position().y;
    EXPECT_NEAR(raised, y + 0.1f, 0.02f) << "stood up 0.1 higher";
    EXPECT_LT(std::abs(rig.moto.roll()), 10.0f);
    // The key is still down in this frame. A reset repeated while it is held would lift the bike
    // by another 0.1, so sinking below the raised height shows that only the press itself counts.
    rig.scene.run_frames(1);
    EXPECT_LT(rig.bike.position().y, raised) << "held, the key reset only the frame it went down";
    rig.scene.run_frames(20);
    EXPECT_LT(std::abs(rig.moto.roll()), 3.0f);
    EXPECT_NEAR(rig.bike.euler_angles().y, 30.0f, 1.0f) << "heading kept";
    EXPECT_EQ(crashes(rig.scene), 0) << "a reset is not a crash";
}

// The shift is checked in three states: zero under throttle, above zero within three frames of
// braking, and still no more than stoppieAmount thirty frames later. Going back to the throttle
// must clear it within two frames.
TEST(MotorbikeController, AStoppieMovesTheWeightForwardWhileBrakingUpToItsLimit) {
    BikeRig rig;
    rig.moto.canArtificialStoppie = true;
    rig.hold("Vertical", 1.0f);
    rig.ride(3.0f);
    EXPECT_FLOAT_EQ(rig.moto.com.z, 0.0f) << "no shift under throttle";
    rig.hold("Vertical", -1.0f);
    rig.scene.run_frames(3);
    EXPECT_GT(rig.moto.com.z, 0.0f);
    EXPECT_LE(rig.moto.com.z, rig.moto.stoppieAmount);
    rig.scene.run_frames(30);
    EXPECT_LE(rig.moto.com.z, rig.moto.stoppieAmount);
    const auto* body = rig.bike.get<platform::RigidBody>();
    EXPECT_NEAR(body->center_of_mass.z, rig.moto.com.z, 0.1f) << "the body carries the shifted centre";
    rig.hold("Vertical", 1.0f);
    rig.scene.run_frames(2);
    EXPECT_FLOAT_EQ(rig.moto.com.z, 0.0f) << "back at once off the brake";
}

TEST(MotorbikeController, CompletesLapsOfTheTestLoopUnderTheAutopilotWithoutFalling) {
    // A rider on a keyboard or a touch screen holds a key or a finger down, which lowers the lean
    // weight: the bike must get round either way.
    for (const bool key_held : {false, true}) {
        SCOPED_TRACE(key_held ? "a key held" : "no key");
        testing::HeadlessScene scene;
        scene.log().set_echo(false);
        const scenes::TestLoop loop = scenes::add_test_loop(scene.scene());
        scene.engine().add_service(std::make_unique<vehicles::Autopilot>(scene.engine())).set_seats({"player1"});
        platform::SceneObject& bike = scenes::add_motorbike(scene.scene(), "Bike", scenes::Seat::SinglePlayer,
                                                            loop.start_position, loop.start_rotation);
        if (key_held) scene.engine().raw_input().press_key(platform::Key::W);
        // The lap count is read from the checker that belongs to the loop, so a lap counts only as
        // the race code itself sees it.
        const race::LapChecker& laps = *loop.lap_checker->get<race::LapChecker>();
        float worst = 0.0f;
        // The limit of 15000 frames is 300 s of riding, so a bike that is stuck ends the loop and
        // fails the lap check. The count reads 4 once three laps are complete.
        for (int frame = 0; frame < 15000 && laps.laps < 4; ++frame) {
            scene.run_frames(1);
            worst = std::max(worst, std::abs(bike.get<MotorbikeController>()->roll()));
        }
        EXPECT_GE(laps.laps, 4) << "three laps through every gate";
        EXPECT_EQ(crashes(scene), 0);
        EXPECT_LT(worst, 40.0f);
    }
}

}  // namespace
}  // namespace splitrace
