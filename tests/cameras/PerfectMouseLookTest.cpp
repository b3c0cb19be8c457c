// Pointer look: smoothing of the raw pointer axes, the offset's limits, and folding the offset into
// the base orientation when the pointer rests.
#include <gtest/gtest.h>

#include "cameras/PerfectMouseLook.h"
#include "platform/clock.h"
#include "support/headless_scene.h"

namespace splitrace {
namespace {

using platform::Vec2;
using platform::Vec3;

constexpr float step = platform::Clock::physics_step;

// A camera with pointer look; each frame is one physics step.
struct LookRig {
    testing::HeadlessScene scene;
    platform::SceneObject& camera = scene.add_object("Camera");
    PerfectMouseLook& look = camera.add<PerfectMouseLook>();
    platform::RawInput& raw = scene.engine().raw_input();
    // One frame, with the pointer moved by `pixels` (screen axes: y down) before it.
    void frame(Vec2 pixels = Vec2(0.0f)) {
        raw.move_pointer_by(pixels);
        scene.run_frames(1, step);
    }
    void rest() {
        for (int i = 0; i < 200 && (look.movement || i == 0); ++i) frame();
    }
};

float signed_degrees(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

TEST(PerfectMouseLook, StartTakesUpTheCamerasOwnPitchAndYaw) {
    LookRig rig;
    rig.camera.set_local_euler_angles({10, 30, 0});
    rig.frame();
    EXPECT_NEAR(rig.look.targetDirection.x, 10.0f, 1e-3f);
    EXPECT_NEAR(rig.look.targetDirection.y, 30.0f, 1e-3f);
    EXPECT_FALSE(rig.look.movement);
}

TEST(PerfectMouseLook, SmoothsThePointerAndTurnsFromTheBase) {
    LookRig rig;
    rig.camera.set_local_euler_angles({0, 30, 0});
    // 10 px right is "Mouse X" 1; times sensitivity 2 and smoothing 3 the goal motion is 6 a step,
    // approached by a third of the gap each step.
    const float expected_smooth[] = {2.0f, 2.0f + 4.0f / 3.0f, 3.3333333f + 2.6666667f / 3.0f};
    float absolute = 0.0f;
    for (float smooth : expected_smooth) {
        rig.frame({10, 0});
        absolute += smooth;
        EXPECT_NEAR(rig.look.smooth_mouse().x, smooth, 1e-4f);
        EXPECT_NEAR(rig.look.mouse_absolute().x, absolute, 1e-4f);
        EXPECT_TRUE(rig.look.movement);
        EXPECT_NEAR(rig.camera.local_euler_angles().y, 30.0f + absolute, 1e-3f);
        EXPECT_NEAR(signed_degrees(rig.camera.local_euler_angles().x), 0.0f, 1e-3f);
    }
    // With smoothing 1 the motion is taken as it comes: 10 px is 1 x sensitivity 2.
    LookRig raw_rig;
    raw_rig.look.smoothing = {1, 1};
    raw_rig.frame({10, 0});
    EXPECT_NEAR(raw_rig.look.smooth_mouse().x, 2.0f, 1e-5f);
}

TEST(PerfectMouseLook, PointerUpLooksUpAndPointerRightTurnsRight) {
    LookRig rig;
    rig.frame({0, -10});  // screen y grows downwards
    EXPECT_GT(rig.look.mouse_absolute().y, 0.0f);
    EXPECT_GT(rig.camera.forward().y, 0.0f);
    LookRig right;
    right.frame({10, 0});
    EXPECT_GT(right.camera.forward().x, 0.0f);
}

TEST(PerfectMouseLook, OffsetStaysWithinItsLimits) {
    struct Case {
        const char* what;
        Vec2 clamp;
        Vec2 pixels;  // per frame, for 100 frames
        Vec2 expected_absolute;  // NaN: beyond any limit
    };
    const float free = std::numeric_limits<float>::quiet_NaN();
    const Case cases[] = {
        {"default: yaw free, pitch up to 90", {360, 180}, {50, -50}, {free, 90}},
        {"default: pitch down to -90", {360, 180}, {0, 50}, {0, -90}},
        {"both limited", {60, 40}, {-50, -50}, {-30, 20}},
        {"pitch free from 360", {60, 360}, {50, 50}, {30, free}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LookRig rig;
        rig.look.clampInDegrees = c.clamp;
        for (int i = 0; i < 100; ++i) rig.frame(c.pixels);
        const Vec2 absolute = rig.look.mouse_absolute();
        for (int axis = 0; axis < 2; ++axis) {
            if (std::isnan(c.expected_absolute[axis]))
                EXPECT_GT(std::abs(absolute[axis]), 360.0f) << "axis " << axis;
            else
                EXPECT_NEAR(absolute[axis], c.expected_absolute[axis], 1e-3f) << "axis " << axis;
        }
    }
}

TEST(PerfectMouseLook, PitchLimitHoldsTheCameraAtStraightUp) {
    LookRig rig;
    for (int i = 0; i < 50; ++i) rig.frame({0, -50});
    EXPECT_NEAR(rig.camera.forward().y, 1.0f, 1e-4f);
}

TEST(PerfectMouseLook, RestingFoldsTheOffsetIntoTheBase) {
    LookRig rig;
    rig.camera.set_local_euler_angles({0, 30, 0});
    for (int i = 0; i < 10; ++i) rig.frame({10, 0});
    rig.rest();
    EXPECT_FALSE(rig.look.movement);
    EXPECT_EQ(rig.look.mouse_absolute(), Vec2(0.0f));
    const float yaw = rig.camera.local_euler_angles().y;
    EXPECT_GT(yaw, 60.0f);  // the motion turned it well past the start
    EXPECT_NEAR(rig.look.targetDirection.y, yaw, 1e-3f);
    // The next motion starts from where the camera rests, with no jump back to the old base.
    rig.frame({10, 0});
    EXPECT_NEAR(rig.camera.local_euler_angles().y, yaw + 2.0f, 1e-3f);
}

TEST(PerfectMouseLook, ARestingPointerLeavesTheCameraToOthers) {
    LookRig rig;
    rig.frame();
    rig.camera.set_local_euler_angles({5, 100, 0});  // turned by something else
    rig.frame();
    EXPECT_NEAR(rig.camera.local_euler_angles().y, 100.0f, 1e-3f);
    EXPECT_NEAR(rig.look.targetDirection.y, 100.0f, 1e-3f);
    EXPECT_NEAR(rig.look.targetDirection.x, 5.0f, 1e-3f);
}

}  // namespace
}  // namespace splitrace
