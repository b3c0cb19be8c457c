// Position volumes, the disqualification zone, the knock-away sign, the fall and flip guards and
// the catcher, each with real bodies entering and leaving real trigger volumes and colliders.
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "platform/text_label.h"
#include "race/Catch.h"
#include "race/DisablePlane.h"
#include "race/DisqualifationScript.h"
#include "race/FallDetector.h"
#include "race/FlipChecker.h"
#include "race/PosDown.h"
#include "race/PosUp.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::Vec3;

// A floating box body with a tag, moved by hand through the volumes.
struct Racer {
    Racer(splitrace::testing::HeadlessScene& scene, const std::string& tag) : object(scene.add_object("Racer", tag)) {
        object.set_position(away);
        auto& body = object.add<platform::RigidBody>();
        // Without gravity the body stays where a test puts it, so it enters or leaves a volume
        // only when it is moved.
        body.use_gravity = false;
        object.add<platform::Collider>().set_box({2.0f, 1.5f, 4.0f});
    }
    // A hundred units along z is well clear of the volume at the origin, which is the whole
    // meaning of being outside.
    static constexpr Vec3 away{0.0f, 0.0f, 100.0f};
    platform::SceneObject& object;
};

// A trigger volume at the origin, to which a test adds the component it is about. Racers are
// placed in it and taken out again, with one frame after each move so that physics notices the
// change and calls the component.
struct VolumeRig {
    VolumeRig() : volume(scene.add_object("Volume")) {
        volume.add<platform::Collider>().set_box({10.0f, 4.0f, 2.0f}).set_trigger(true);
    }
    void enter(Racer& racer) {
        racer.object.set_position(Vec3(0.0f));
        scene.run_frames(1);
    }
    void leave(Racer& racer) {
        racer.object.set_position(Racer::away);
        scene.run_frames(1);
    }
    // Made hidden, so that a panel found active was shown by the component under test.
    platform::SceneObject& panel(const char* name) {
        platform::SceneObject& p = scene.add_object(name);
        p.set_active(false);
        return p;
    }
    // Declared before volume, because members are initialised in declaration order and volume is
    // made from the scene.
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& volume;
};

// The place is written on the way out, not on the way in: PosUp gives 1st and PosDown gives 2nd,
// to the label that belongs to the tag. The dash both labels start with shows that the other
// player's label was left alone, and that the bot writes to neither.
TEST(PositionVolumes, LeavingWritesThePositionOfThatPlayerOnly) {
    struct Case {
        const char* what;
        bool up;  // PosUp, else PosDown
        const char* tag;
        const char* p1_after;
        const char* p2_after;
    };
    const Case cases[] = {
        {"player 1 leaves PosUp", true, "player1", "1st place", "-"},
        {"player 2 leaves PosUp", true, "player2", "-", "1st place"},
        {"player 1 leaves PosDown", false, "player1", "2nd place", "-"},
        {"player 2 leaves PosDown", false, "player2", "-", "2nd place"},
        {"the bot leaves PosUp", true, "bot", "-", "-"},
        {"the bot leaves PosDown", false, "bot", "-", "-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        VolumeRig rig;
        platform::SceneObject& p1 = rig.scene.add_object("P1Pos");
        platform::SceneObject& p2 = rig.scene.add_object("P2Pos");
        p1.add<platform::TextLabel>("-");
        p2.add<platform::TextLabel>("-");
        if (c.up) {
            // PosUp and PosDown have the same two fields but are set up as separate types, so the
            // wiring is written out in each branch.
            auto& pos = rig.volume.add<PosUp>();
            pos.P1PosDisplay = &p1, pos.P2PosDisplay = &p2;
        } else {
            auto& pos = rig.volume.add<PosDown>();
            pos.P1PosDisplay = &p1, pos.P2PosDisplay = &p2;
        }
        Racer racer(rig.scene, c.tag);
        rig.enter(racer);
        EXPECT_EQ(p1.get<platform::TextLabel>()->text, "-") << "entering writes nothing";
        rig.leave(racer);
        EXPECT_EQ(p1.get<platform::TextLabel>()->text, c.p1_after);
        EXPECT_EQ(p2.get<platform::TextLabel>()->text, c.p2_after);
    }
}

// Two different gaps are covered: player 1's display exists but carries no label, and player 2's
// display is null. Both must be checked before the text is written, and the test passes if it gets
// to the end.
TEST(PositionVolumes, DisplayWithoutALabelOrNoDisplayIsSkipped) {
    VolumeRig rig;
    auto& pos = rig.volume.add<PosUp>();
    pos.P1PosDisplay = &rig.scene.add_object("NoLabel");
    Racer one(rig.scene, "player1"), two(rig.scene, "player2");
    rig.enter(one);
    rig.leave(one);
    rig.enter(two);
    rig.leave(two);  // P2PosDisplay unset
    SUCCEED();
}

// The panel shown belongs to the player who did not drop in, since that one wins: player1 entering
// brings up P2Panel. Other tags, the track among them, touch neither the panels nor the clock.
TEST(DisqualifationScript, PlayerDroppingInShowsTheOtherPanelAndFreezesTheGame) {
    struct Case {
        const char* tag;
        bool p1_panel, p2_panel, frozen;
    };
    for (const Case c : {Case{"player1", false, true, true}, Case{"player2", true, false, true}, Case{"bot", false, false, false},
                         Case{"track", false, false, false}}) {
        SCOPED_TRACE(c.tag);
        VolumeRig rig;
        auto& zone = rig.volume.add<DisqualifationScript>();
        zone.P1Panel = &rig.panel("P1Panel");
        zone.P2Panel = &rig.panel("P2Panel");
        Racer racer(rig.scene, c.tag);
        rig.enter(racer);
        EXPECT_EQ(zone.P1Panel->active_self(), c.p1_panel);
        EXPECT_EQ(zone.P2Panel->active_self(), c.p2_panel);
        EXPECT_EQ(rig.scene.clock().time_scale(), c.frozen ? 0.0f : 1.0f);
    }
}

// The sign is switched off on entry and nothing switches it on again, neither the racer leaving
// nor the ten frames after that.
TEST(DisablePlane, AnyRacerKnocksTheSignAwayForGood) {
    for (const char* tag : {"player1", "player2", "bot"}) {
        SCOPED_TRACE(tag);
        VolumeRig rig;
        platform::SceneObject& sign = rig.scene.add_object("Sign");
        rig.volume.add<DisablePlane>().plane = &sign;
        Racer racer(rig.scene, tag);
        rig.enter(racer);
        EXPECT_FALSE(sign.active_self());
        rig.leave(racer);
        rig.scene.run_frames(10);
        EXPECT_FALSE(sign.active_self()) << "it stays off after the racer has gone";
    }
    // A separate rig for a tag that is not a racer, with a fresh sign that is still standing.
    VolumeRig rig;
    platform::SceneObject& sign = rig.scene.add_object("Sign");
    rig.volume.add<DisablePlane>().plane = &sign;
    Racer other(rig.scene, "Nitro");
    rig.enter(other);
    EXPECT_TRUE(sign.active_self()) << "only racers knock it away";
}

// Euler angles may be read back as 0 to 360, so they have to be taken as signed before the limit
// is applied: 275 is -85 and goes back to level, while 350 is only -10 and stays. The limit itself
// is still allowed, so exactly 80 is left alone. The heading is kept in each row.
TEST(FallDetector, RollOrPitchBeyondEightyDegreesIsSetBackToLevel) {
    struct Case {
        const char* what;
        Vec3 euler;  // pitch, heading, roll in degrees
        Vec3 after;
    };
    const Case cases[] = {
        {"rolled right by 85", {0, 30, 85}, {0, 30, 0}},
        {"rolled left by 85 (an Euler z of 275)", {0, 30, 275}, {0, 30, 0}},
        {"rolled by -10 (an Euler z of 350) stays", {0, 30, 350}, {0, 30, 350}},
        {"pitched up by 85", {85, 200, 0}, {0, 200, 0}},
        {"pitched down by 85", {-85, 200, 0}, {0, 200, 0}},
        {"exactly 80 stays", {0, 10, 80}, {0, 10, 80}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        splitrace::testing::HeadlessScene scene;
        platform::SceneObject& car = scene.add_object("Car");
        car.add<FallDetector>();
        car.set_euler_angles(c.euler);
        scene.run_frames(1);
        // Compared as rotations and not angle by angle, because different Euler angles can
        // describe the same rotation. For unit quaternions the dot product is 1 or -1 when they
        // agree, since q and -q turn the same way, hence the abs. A value of 0.99999 allows about
        // half a degree.
        const platform::Quat want = platform::euler_degrees(c.after);
        EXPECT_GT(std::abs(glm::dot(car.rotation(), want)), 0.99999f) << "got " << car.euler_angles().x << ", "
                                                                        << car.euler_angles().y << ", " << car.euler_angles().z;
    }
}

// The guard skips the Euler angles of a car that stands well upright; on a sweep of pitch and roll
// across and near the limit it must decide and set exactly as the angles themselves say.
TEST(FallDetector, EveryPitchAndRollIsPutRightExactlyAsTheEulerAnglesSay) {
    // Brings each angle into the range up to 180 by taking a full turn off anything above it, so
    // 275 becomes -85 and can be held against the limit by its size.
    const auto signed_angles = [](const platform::SceneObject& o) {
        Vec3 e = o.euler_angles();
        for (int i = 0; i < 3; ++i)
            if (e[i] > 180.0f) e[i] -= 360.0f;
        return e;
    };
    // One scene holds the whole sweep of 2 headings, 60 pitches and 120 rolls, which is 14400
    // pairs. The cars have no bodies or colliders, so they can all stand in the same place without
    // disturbing each other.
    splitrace::testing::HeadlessScene scene;
    struct Pair {
        platform::SceneObject* car;
        platform::SceneObject* expected;
    };
    std::vector<Pair> pairs;
    int put_right = 0;
    for (float heading : {0.0f, 123.0f})
        for (float pitch = -89.0f; pitch < 90.0f; pitch += 3.0f)
            for (float roll = -178.0f; roll <= 180.0f; roll += 3.0f) {
                const Vec3 euler{pitch, heading, roll};
                platform::SceneObject& car = scene.add_object("Car");
                car.add<FallDetector>();
                car.set_euler_angles(euler);
                // The rule, worked by hand on a twin without the guard.
                platform::SceneObject& expected = scene.add_object("Expected");
                expected.set_euler_angles(euler);
                bool fell = false;
                // Roll is put right before pitch, and this order is part of the rule, because the
                // second step starts from the rotation the first one leaves.
                if (const Vec3 e = signed_angles(expected); std::abs(e.z) > FallDetector::limit)
                    expected.set_euler_angles({e.x, e.y, 0.0f}), fell = true;
                // The angles are read afresh here. Setting the roll to 0 made a new rotation, and
                // the values read before it may no longer describe the car.
                if (const Vec3 e = signed_angles(expected); std::abs(e.x) > FallDetector::limit)
                    expected.set_euler_angles({0.0f, e.y, e.z}), fell = true;
                // Counts the pairs where either step applied, a pair with both counting once.
                put_right += fell;
                pairs.push_back({&car, &expected});
            }
    // If no car, or every car, were beyond the limit, the comparison below would prove only half
    // of the rule.
    ASSERT_GT(put_right, 0);
    ASSERT_LT(put_right, static_cast<int>(pairs.size())) << "the sweep takes in both sides of the limit";
    // A single frame gives each guard its turn. The twins carry no component and keep the rotation
    // worked out above.
    scene.run_frames(1);
    for (const Pair& p : pairs) {
        const platform::Quat got = p.car->rotation(), want = p.expected->rotation();
        // Exact equality, with no tolerance: the guard must arrive at the same floats as the twin,
        // so even a different order of calculation could fail here. ASSERT stops at the first
        // mismatch, which keeps thousands of others out of the log.
        ASSERT_TRUE(got == want) << "want " << p.expected->euler_angles().x << ", " << p.expected->euler_angles().y
                                 << ", " << p.expected->euler_angles().z << ", got " << p.car->euler_angles().x << ", "
                                 << p.car->euler_angles().y << ", " << p.car->euler_angles().z;
    }
}

TEST(FallDetector, OnlyTheRotationOfARealBodyIsTouched) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car");
    car.add<platform::Collider>().set_box({2, 1, 4});
    auto& body = car.add<platform::RigidBody>();
    body.use_gravity = false;
    car.add<FallDetector>();
    // A roll of 120 is beyond the limit and a heading of 45 is not affected by it, so one must go
    // to 0 and the other stay.
    car.set_euler_angles({0.0f, 45.0f, 120.0f});
    scene.run_frames(1);
    // The speed is given after the frame that levelled the car. The next frame of 0.02 s at 3 m/s
    // should then move it 0.06 m, which shows that the guard neither stops the body nor moves it.
    body.set_velocity({3.0f, 0.0f, 0.0f});
    const Vec3 before = car.position();
    scene.run_frames(1);
    EXPECT_NEAR(car.euler_angles().z, 0.0f, 1e-3f);
    EXPECT_NEAR(car.euler_angles().y, 45.0f, 1e-3f);
    EXPECT_NEAR(body.velocity().x, 3.0f, 1e-4f) << "velocity kept";
    EXPECT_NEAR(car.position().x - before.x, 3.0f * 0.02f, 1e-4f) << "still moving as before";
}

// The rotation is replaced outright, not corrected: pitch 10, heading 33 and roll 170 all give way
// to a heading of -90, which turns the forward axis from +z to -x. Ground with another tag leaves
// the car as it lies.
TEST(FlipChecker, TouchingTheTrackSetsTheCarUprightFacingMinusX) {
    for (const char* tag : {"track", "player2"}) {
        SCOPED_TRACE(tag);
        splitrace::testing::HeadlessScene scene;
        platform::SceneObject& car = scene.add_object("Car", "player1");
        car.set_pose({5.0f, 1.0f, 7.0f}, platform::euler_degrees(10.0f, 33.0f, 170.0f));
        car.add<platform::Collider>().set_box({1.0f, 1.0f, 1.0f});
        // The car must hang still, as the ground is later put exactly where its roof is.
        car.add<platform::RigidBody>().use_gravity = false;
        platform::SceneObject& roof = car.add_child("Roof");
        roof.set_local_position({0.0f, 1.5f, 0.0f});
        // The roof is a trigger, so it reports the touch without pushing the car, and the check on
        // the position can be strict.
        roof.add<platform::Collider>().set_box({1.5f, 0.3f, 2.0f}).set_trigger(true);
        roof.add<FlipChecker>().Car = &car;
        // Static ground, away at first, then put where the roof is: a volume riding on a body
        // sees the static world.
        platform::SceneObject& ground = scene.add_object("Ground", tag);
        ground.set_position({50.0f, 20.0f, 7.0f});
        ground.add<platform::Collider>().set_box({1.4f, 0.4f, 1.8f});
        // A frame with the ground far away starts the scene with nothing touching, so the contact
        // in the next frame is a new entry.
        scene.run_frames(1);
        const Vec3 where = car.position();
        // The ground takes the roof's tilted pose, 1.5 from the car's centre and clear of the
        // car's own box, so it is the roof volume that meets it.
        ground.set_pose(roof.position(), roof.rotation());
        scene.run_frames(1);
        if (std::string(tag) == "track") {
            EXPECT_GT(std::abs(glm::dot(car.rotation(), platform::euler_degrees(0.0f, -90.0f, 0.0f))), 0.99999f);
            EXPECT_NEAR(glm::dot(car.forward(), Vec3(-1, 0, 0)), 1.0f, 1e-4f);
        } else {
            EXPECT_GT(std::abs(glm::dot(car.rotation(), platform::euler_degrees(10.0f, 33.0f, 170.0f))), 0.99999f);
        }
        EXPECT_NEAR(glm::distance(car.position(), where), 0.0f, 1e-4f) << "the car stays where it is";
    }
}

// This needs a solid contact: the catcher's collider is not a trigger and the car keeps its
// gravity. A catch swaps the two texts, showing Win and hiding the chase timer, and freezes the
// clock. Another car landing in the same way changes nothing.
TEST(Catch, PlayerOnesCarRunningIntoItEndsTheChase) {
    struct Case {
        const char* tag;
        bool caught;
    };
    for (const Case c : {Case{"player1", true}, Case{"player2", false}, Case{"bot", false}}) {
        SCOPED_TRACE(c.tag);
        splitrace::testing::HeadlessScene scene;
        platform::SceneObject& catcher = scene.add_object("Catcher");
        catcher.add<platform::Collider>().set_box({4.0f, 1.0f, 4.0f});
        auto& catching = catcher.add<Catch>();
        catching.Win = &scene.add_object("Win");
        catching.Win->set_active(false);
        catching.CatchTimerText = &scene.add_object("CatchTimer");
        platform::SceneObject& car = scene.add_object("Car", c.tag);
        car.set_position({0.0f, 2.0f, 0.0f});
        car.add<platform::Collider>().set_box({2.0f, 1.0f, 2.0f});
        car.add<platform::RigidBody>();
        // Once caught, the rest of this second runs with the clock stopped, so the checks also
        // show that the result lasts.
        scene.run_seconds(1.0f);  // falls onto the catcher
        EXPECT_EQ(catching.Win->active_self(), c.caught);
        EXPECT_EQ(catching.CatchTimerText->active_self(), !c.caught);
        EXPECT_EQ(scene.clock().time_scale(), c.caught ? 0.0f : 1.0f);
    }
}

// The same tag that is caught by a solid contact is let through here, so Catch must answer to
// collisions and not to trigger entries.
TEST(Catch, PassingThroughAsATriggerIsNoCatch) {
    VolumeRig rig;  // the catcher's collider a trigger volume
    auto& catching = rig.volume.add<Catch>();
    catching.Win = &rig.panel("Win");
    Racer racer(rig.scene, "player1");
    rig.enter(racer);
    EXPECT_FALSE(catching.Win->active_self());
    EXPECT_EQ(rig.scene.clock().time_scale(), 1.0f);
}

}  // namespace
}  // namespace splitrace::race
