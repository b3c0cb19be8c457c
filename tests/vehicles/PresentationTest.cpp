// What presents a vehicle without changing how it drives: the speed readout, the animation
// parameters from speed and roll, the glide of a shown panel and the ambient sounds.
#include <gtest/gtest.h>
#include <memory>
#include <set>

#include "platform/animator.h"
#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/rigid_body.h"
#include "platform/text_label.h"
#include "support/headless_scene.h"
#include "vehicles/CarAnimation.h"
#include "vehicles/Speedometer.h"
#include "vehicles/ZididozSoundController.h"
#include "vehicles/animController.h"

namespace splitrace {
namespace {

using platform::Vec3;

// A body held still at a set velocity and roll: the time scale stays 0, so no physics step moves
// it, while frame ticks still run.
struct Frozen {
    explicit Frozen(Vec3 velocity, float roll = 0.0f) {
        // The roll goes on the car itself, since that is the object whose speed and lean are
        // presented.
        car.set_rotation(platform::euler_degrees(0.0f, 0.0f, roll));
        body.set_velocity(velocity);
        scene.clock().set_time_scale(0.0f);
    }
    // Order matters: these default initialisers run from top to bottom, before the constructor's
    // body, and each uses the one above it.
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    platform::RigidBody& body = car.add<platform::RigidBody>();
};

TEST(Speedometer, ShowsWholeKilometresPerHourThenKPH) {
    struct Case {
        float kmh;
        const char* shown;
    };
    // The pair 57.5 and 57.49 fixes the rounding at the half: the first shows 58 and the second
    // 57, so the number is rounded and not cut off.
    for (const Case c : {Case{0.0f, "0 KPH"}, Case{36.0f, "36 KPH"}, Case{57.5f, "58 KPH"}, Case{57.49f, "57 KPH"}})
        EXPECT_EQ(vehicles::Speedometer::format(c.kmh), c.shown);

    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    auto& body = car.add<platform::RigidBody>();
    // Without this the body would pick up falling speed, and the readout could differ from the
    // velocity set below.
    body.use_gravity = false;
    auto& label = scene.add_object("Speed").add<platform::TextLabel>();
    car.add<vehicles::Speedometer>().txt = &label;
    scene.run_frames(1);
    EXPECT_EQ(label.text, "0 KPH") << "at rest";
    // 10 m/s times 3.6 is 36 km/h.
    body.set_velocity(Vec3(0.0f, 0.0f, 10.0f));
    scene.run_frames(1);
    EXPECT_EQ(label.text, "36 KPH") << "10 m/s, every physics tick";
}

TEST(animController, SetsTheSixParametersFromSpeedAndRoll) {
    // Roll is read as an angle from 0 to 360, so a lean of 60 to the right is 300. The right turn
    // covers the range between 280 and 340 with both ends left out, which the last two rows check.
    struct Case {
        const char* what;
        float speed, roll;
        bool idle_to_acc, acc_to_in_speed, in_speed_to_dcc, acc_to_dcc, right, left;
        // The parameter's value before the tick. At a speed of exactly 5 the controller must leave
        // it alone, and only running that case with both true and false can show this.
        bool acc_to_in_speed_before = true;
    };
    const Case cases[] = {
        {"0.2 exactly", 0.2f, 0, false, false, true, true, false, false},
        {"5 exactly leaves AccToInSpeed", 5.0f, 0, true, true, false, false, false, false},
        {"5 exactly, AccToInSpeed was false", 5.0f, 0, true, false, false, false, false, false, false},
        {"7", 7.0f, 0, true, true, false, false, false, false},
        {"leaning 60 right", 7.0f, 300.0f, true, true, false, false, true, false},
        {"leaning 45 left", 7.0f, 45.0f, true, true, false, false, false, true},
        {"roll 280 exactly", 7.0f, 280.0f, true, true, false, false, false, false},
        {"roll 340 exactly", 7.0f, 340.0f, true, true, false, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Frozen f(Vec3(c.speed, 0.0f, 0.0f), c.roll);
        // The animator and its controller sit on a child while the body is on the parent, so speed
        // and roll have to be found further up the hierarchy.
        platform::SceneObject& figure = f.car.add_child("Body");
        auto& anim = figure.add<platform::Animator>();
        figure.add<vehicles::animController>();
        // Set before the first frame, because that frame is the one being judged.
        anim.set_bool("AccToInSpeed", c.acc_to_in_speed_before);
        f.scene.run_frames(1);
        EXPECT_EQ(anim.get_bool("IdleToAcc"), c.idle_to_acc);
        EXPECT_EQ(anim.get_bool("AccToInSpeed"), c.acc_to_in_speed);
        EXPECT_EQ(anim.get_bool("InSpeedToDcc"), c.in_speed_to_dcc);
        EXPECT_EQ(anim.get_bool("AccToDcc"), c.acc_to_dcc);
        EXPECT_EQ(anim.get_bool("RightTurn"), c.right);
        EXPECT_EQ(anim.get_bool("LeftTurn"), c.left);
    }
}

TEST(CarAnimation, GlidesATenthOfTheWayEachFrameAndReturnsWhenHidden) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& panel = scene.add_object("Panel");
    panel.set_position(Vec3(0.0f, -10.0f, 0.0f));
    // Hidden before the component is added, so that it wakes on the later activation, with the
    // panel already at its starting place.
    panel.set_active(false);
    // With the origin as target, the length of the position is simply the distance still to go.
    panel.add<vehicles::CarAnimation>().finalPosition = Vec3(0.0f);
    scene.clock().set_time_scale(0.0f);  // a result panel glides over the frozen game
    panel.set_active(true);
    scene.run_frames(1);
    // Each frame covers a tenth of what is left: 10 becomes 9, and after ten frames 10 * 0.9^10 =
    // 3.487. The step depends on frames and not on game time, so it works at a time scale of 0.
    EXPECT_NEAR(glm::length(panel.position()), 9.0f, 1e-4f);
    scene.run_frames(9);
    EXPECT_NEAR(glm::length(panel.position()), 3.487f, 1e-3f);
    panel.set_active(false);
    // No frame runs between hiding and this check, so the position has to be restored by the
    // deactivation itself.
    EXPECT_EQ(panel.position(), Vec3(0.0f, -10.0f, 0.0f)) << "back where it woke";
    panel.set_active(true);
    scene.run_frames(1);
    EXPECT_NEAR(glm::length(panel.position()), 9.0f, 1e-4f) << "and glides in again from there";
}

TEST(ZididozSoundController, RingsAsGameTimeMovesThenEveryThreeToTenSeconds) {
    splitrace::testing::HeadlessScene scene("Test", 42);
    platform::SceneObject& o = scene.add_object("Ambience");
    auto& source = o.add<platform::AudioSource>();
    auto& ambience = o.add<vehicles::ZididozSoundController>();
    // Each clip is a tenth of a second of silence, 800 samples at 8000 per second. The differing
    // names let the test tell afterwards which ones were played.
    for (int i = 0; i < 4; ++i)
        ambience.ZididozSounds.push_back(
            std::make_shared<platform::AudioClip>("clip" + std::to_string(i), 8000, std::vector<float>(800, 0.0f)));
    scene.clock().set_time_scale(0.0f);
    scene.run_frames(5);
    EXPECT_EQ(source.one_shots_played(), 0) << "none while the game is frozen";
    scene.clock().set_time_scale(1.0f);
    scene.run_frames(1);
    EXPECT_EQ(source.one_shots_played(), 1) << "the first as soon as time moves";
    ASSERT_NE(source.last_one_shot_clip(), nullptr) << "played as samples";

    std::vector<float> gaps;
    std::set<std::string> heard;
    // The first ring has just happened, so the gaps are measured from this moment.
    float last = static_cast<float>(scene.clock().time());
    // 20000 frames of 0.02 seconds make 400 seconds. With no gap longer than 10 seconds that
    // leaves room for about 40 rings at the least, and normally for more.
    for (int frame = 0; frame < 50 * 400; ++frame) {
        const int before = source.one_shots_played();
        scene.run_frames(1);
        // A ring shows only as a rise in the count, so frames without one are skipped.
        if (source.one_shots_played() == before) continue;
        const float now = static_cast<float>(scene.clock().time());
        gaps.push_back(now - last);
        last = now;
        heard.insert(source.last_one_shot());
    }
    // Makes sure the loops and checks below have enough data; an empty list would pass the range
    // checks without testing anything.
    ASSERT_GT(gaps.size(), 40u);
    for (float g : gaps) {
        // A ring can only fall on a frame, so a gap may be off by one step of 0.02 seconds. The
        // extra 0.001 covers float rounding.
        EXPECT_GE(g, 3.0f - 0.021f);
        EXPECT_LE(g, 10.0f + 0.021f);
    }
    EXPECT_EQ(heard.size(), 4u) << "each of the four clips";

}

}  // namespace
}  // namespace splitrace
