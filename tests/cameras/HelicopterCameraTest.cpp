// The free-look chase camera: yaw and distance easing, height easing, the swing keys, and handing the
// yaw to the pointer while it moves.
#include <gtest/gtest.h>

#include <vector>

#include "cameras/HelicopterCamera.h"
#include "cameras/PerfectMouseLook.h"
#include "platform/clock.h"
#include "platform/rigid_body.h"
#include "support/headless_scene.h"

namespace splitrace {
namespace {

using platform::Key;
using platform::Vec3;

// The tests run the camera for a set number of frames, each one physics step long, and compare its
// pose with the place behind the target that the current yaw, distance and height give. Yaw,
// distance and height ease separately from the camera's own state, so a test either checks the
// first frames by hand or runs long enough to settle. The swing angle is added to the yaw goal and
// counts frames instead of time. With a pointer look on the same object, yaw follows the pointer
// while it moves and eases back to the target's heading afterwards.
constexpr float step = platform::Clock::physics_step;

void expect_near(Vec3 actual, Vec3 expected, float tolerance) {
    EXPECT_NEAR(actual.x, expected.x, tolerance);
    EXPECT_NEAR(actual.y, expected.y, tolerance);
    EXPECT_NEAR(actual.z, expected.z, tolerance);
}

// Euler angles come back as 0 to 360, so a small left turn reads as 350; this makes it -10 and
// lets tests compare across zero. Input must already lie in that range, as just one turn is taken
// off.
float signed_degrees(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// The scene is declared first because the other members are made from it or refer into it. The
// target is set in the constructor body, so a test that wants none must clear it.
struct HeliRig {
    testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car", "player1");
    platform::SceneObject& camera = scene.add_object("Camera");
    HelicopterCamera& heli = camera.add<HelicopterCamera>();
    platform::RawInput& raw = scene.engine().raw_input();
    HeliRig() { heli.target = &car; }
    void frames(int n) { scene.run_frames(n, step); }
    float yaw() const { return camera.euler_angles().y; }
};

TEST(HelicopterCamera, SettlesBehindAndAboveTheTargetAimingAboveIt) {
    HeliRig rig;
    rig.car.set_position({3, 0, 4});
    rig.car.set_euler_angles({0, 90, 0});  // facing +x
    rig.heli.lookAtHeight = 1.0f;
    // Six seconds: the height gap shrinks by 0.96 a frame, and 5 x 0.96^300 is about 0.00002,
    // inside the tolerance.
    rig.frames(300);
    expect_near(rig.camera.position(), {3 - 20, 5, 4}, 1e-3f);
    // The camera stands at (-17, 5, 4) and aims at lookAtHeight above the car, (3, 1, 4), which
    // gives the direction (20, -4, 0).
    expect_near(rig.camera.forward(), glm::normalize(Vec3(20, -4, 0)), 1e-4f);
    EXPECT_GT(rig.camera.up().y, 0.0f);
    EXPECT_NEAR(rig.heli.used_distance(), 20.0f, 1e-4f);
}

TEST(HelicopterCamera, HeightEasesByTheDampingRateTimesFrameTime) {
    HeliRig rig;  // camera and target at y 0; goal height 5, damping 2
    rig.frames(1);
    // The rate is 2 x 0.02 = 0.04 of the remaining gap, so the first frame rises 5 x 0.04 = 0.2
    // and the second 4.8 x 0.04 = 0.192.
    EXPECT_NEAR(rig.camera.position().y, 0.2f, 1e-5f);
    rig.frames(1);
    EXPECT_NEAR(rig.camera.position().y, 0.2f + 4.8f * 0.04f, 1e-5f);
    // At time scale 0 the frame time is 0, so the height must hold at 0.2 + 0.192 = 0.392.
    rig.scene.clock().set_time_scale(0.0f);
    rig.frames(5);
    EXPECT_NEAR(rig.camera.position().y, 0.392f, 1e-5f);
}

TEST(HelicopterCamera, YawEasesTheShortWayThroughZero) {
    HeliRig rig;
    rig.car.set_euler_angles({0, 350, 0});
    // From 10 to 350 the short way is 20 degrees down through zero; the long way is 340 degrees up
    // and would break the first assertion in the loop.
    rig.camera.set_euler_angles({0, 10, 0});
    float previous = 10.0f;
    for (int i = 0; i < 300; ++i) {
        rig.frames(1);
        const float now = signed_degrees(rig.yaw());
        ASSERT_LE(now, previous + 1e-4f) << "frame " << i;  // never turns back up past 10
        ASSERT_GE(now, -10.0f - 1e-3f) << "frame " << i;    // nor overshoots 350
        previous = now;
    }
    EXPECT_NEAR(previous, -10.0f, 0.01f);
    // Behind a car facing a little left of +z, so a little to the right of the origin.
    expect_near(rig.camera.position(), platform::euler_degrees(0, 350, 0) * Vec3(0, 0, -20) + Vec3(0, 5, 0), 1e-2f);
    // 20 x sin 10 is about 3.47, so the bound of 3 fixes the side the camera stands on.
    EXPECT_GT(rig.camera.position().x, 3.0f);
}

TEST(HelicopterCamera, DistanceEasesTowardsItsSpeedLengthenedGoal) {
    struct Case {
        const char* what;
        float distanceSnapTime;
        float distanceMultiplier;
        float speed;           // m/s of the target's body along +z
        int frames;
        float used_distance;   // after those frames
        float tolerance;
    };
    const Case cases[] = {
        {"snap time 0: almost at once", 0.0f, 0.0f, 0.0f, 1, 20.0f, 1e-3f},
        {"snap time 1: still far after a frame", 1.0f, 0.0f, 0.0f, 1, 0.0f, 0.1f},
        {"at 30 m/s with 0.5 per m/s: settles at 35", 0.3f, 0.5f, 30.0f, 150, 35.0f, 0.01f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeliRig rig;
        platform::RigidBody& body = rig.car.add<platform::RigidBody>();
        // Gravity and damping are off so the body keeps its speed; otherwise the distance goal of
        // 20 + 30 x 0.5 = 35 would sink as the car slowed.
        body.use_gravity = false;
        body.linear_damping = 0.0f;
        body.set_velocity({0, 0, c.speed});
        rig.heli.parentRigidbody = &body;
        rig.heli.distanceSnapTime = c.distanceSnapTime;
        rig.heli.distanceMultiplier = c.distanceMultiplier;
        rig.frames(c.frames);
        EXPECT_NEAR(rig.heli.used_distance(), c.used_distance, c.tolerance);
        // The camera stands that far behind the target, in the ground plane.
        const Vec3 gap = rig.car.position() - rig.camera.position();
        // At 30 m/s the car covers 0.6 m per step, so this holds only if the camera is placed from
        // the target's position of the same frame.
        EXPECT_NEAR(glm::length(Vec3(gap.x, 0, gap.z)), rig.heli.used_distance(), 1e-3f);
    }
}

TEST(HelicopterCamera, SwingKeysTurnUpTo50DegreesAndDecayWhenReleased) {
    struct Case {
        const char* what;
        Key key;
        float sign;
    };
    const Case cases[] = {
        {"D", Key::D, 1.0f},
        {"right arrow", Key::Right, 1.0f},
        {"A", Key::A, -1.0f},
        {"left arrow", Key::Left, -1.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        HeliRig rig;
        rig.heli.counterRotation = true;
        rig.raw.press_key(c.key);
        rig.frames(10);
        // The swing grows by 0.333 a frame, so ten frames give 3.33. After 150 frames it is 49.95,
        // and the next step would pass 50, where the limit holds it.
        EXPECT_NEAR(rig.heli.late_rot(), c.sign * 3.33f, 1e-4f);
        rig.frames(190);
        EXPECT_FLOAT_EQ(rig.heli.late_rot(), c.sign * 50.0f);
        rig.frames(200);  // held on: the camera settles 50 degrees aside
        EXPECT_NEAR(signed_degrees(rig.yaw()), c.sign * 50.0f, 0.01f);
        expect_near(rig.camera.position(), platform::euler_degrees(0, c.sign * 50.0f, 0) * Vec3(0, 0, -20) + Vec3(0, 5, 0),
                    1e-2f);
        rig.raw.release_key(c.key);
        // On release the angle is multiplied by 0.9 per frame: 50, 45, 40.5, 36.45. It fades out
        // rather than dropping to 0.
        for (float expected : {45.0f, 40.5f, 36.45f}) {
            rig.frames(1);
            EXPECT_NEAR(rig.heli.late_rot(), c.sign * expected, 1e-4f);
        }
    }
}

TEST(HelicopterCamera, SwingStepsCountFramesNotTime) {
    HeliRig rig;
    rig.heli.counterRotation = true;
    rig.raw.press_key(Key::D);
    rig.scene.clock().set_time_scale(0.0f);
    rig.scene.run_frames(3, 0.05f);
    // Three steps of 0.333, the same as with shorter frames and running time, so how fast the
    // swing builds up depends on the frame rate.
    EXPECT_NEAR(rig.heli.late_rot(), 0.999f, 1e-5f);
    EXPECT_NEAR(rig.yaw(), 0.0f, 1e-4f);  // no time passed, so the yaw has not moved
}

TEST(HelicopterCamera, SwingKeysDoNothingWithoutCounterRotation) {
    HeliRig rig;
    for (Key key : {Key::D, Key::Right}) rig.raw.press_key(key);
    rig.frames(200);
    EXPECT_EQ(rig.heli.late_rot(), 0.0f);
    EXPECT_NEAR(signed_degrees(rig.yaw()), 0.0f, 1e-3f);
}

TEST(HelicopterCamera, KeepsThePointersYawWhileItMovesThenEasesBack) {
    HeliRig rig;
    PerfectMouseLook& look = rig.camera.add<PerfectMouseLook>();
    rig.frames(200);  // settled behind a car facing +z
    // Nothing in the test sets this field: the camera finds the pointer look on its own object,
    // even though it was added later.
    EXPECT_EQ(rig.heli.perfectMouseLook, &look);
    ASSERT_NEAR(signed_degrees(rig.yaw()), 0.0f, 1e-3f);

    for (int i = 0; i < 20; ++i) {
        rig.raw.move_pointer_by({10, 0});
        rig.frames(1);
        ASSERT_TRUE(look.movement);
        // The twenty moves add up to about 108 degrees, below the 360 wrap, so the yaw can be
        // compared directly with base plus offset.
        EXPECT_NEAR(rig.yaw(), look.targetDirection.y + look.mouse_absolute().x, 1e-2f) << "frame " << i;
    }
    const float turned = signed_degrees(rig.yaw());
    EXPECT_GT(turned, 90.0f);
    // Still behind the target along the pointer's yaw.
    expect_near(rig.camera.position(), platform::euler_degrees(0, turned, 0) * Vec3(0, 0, -20) + Vec3(0, 5, 0), 1e-2f);

    // The count caps the wait, so a movement flag that never clears fails the assertion below
    // instead of hanging the test.
    int frames = 0;
    while (look.movement && frames < 200) rig.frames(1), ++frames;
    ASSERT_FALSE(look.movement);
    rig.frames(200);
    EXPECT_NEAR(signed_degrees(rig.yaw()), 0.0f, 0.01f);
}

TEST(HelicopterCamera, UnsetTargetLeavesTheCameraStill) {
    HeliRig rig;
    rig.heli.target = nullptr;
    rig.camera.set_pose({1, 2, 3}, platform::euler_degrees(0, 40, 0));
    rig.frames(20);
    EXPECT_EQ(rig.camera.position(), Vec3(1, 2, 3));
    EXPECT_NEAR(rig.yaw(), 40.0f, 1e-3f);
}

}  // namespace
}  // namespace splitrace
