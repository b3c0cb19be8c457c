// The animation state machine: transitions on boolean parameters, one state per layer at a time,
// and the posed object easing to the sum of its layers' poses.
#include <gtest/gtest.h>

#include "platform/animator.h"
#include "support/headless_scene.h"

namespace splitrace {
namespace {

using platform::Vec3;

TEST(Animator, TakesTransitionsOnItsParametersAndPosesTheTarget) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& body = scene.add_object("Body");
    body.set_local_position(Vec3(0.0f, 1.0f, 0.0f));
    auto& anim = body.add<platform::Animator>();
    platform::AnimationLayer motion;
    motion.states = {{"Idle", {}}, {"Accelerating", {Vec3(0.0f, -0.1f, 0.0f), Vec3(-4.0f, 0.0f, 0.0f)}}};
    // Each transition gives the state it leaves, the state it enters, the parameter and the value
    // that parameter must have.
    motion.transitions = {{"Idle", "Accelerating", "Go", true}, {"Accelerating", "Idle", "Go", false}};
    platform::AnimationLayer lean;
    lean.states = {{"Upright", {}}, {"Left", {Vec3(-0.2f, 0.0f, 0.0f), Vec3(0.0f, 0.0f, 10.0f)}}};
    // The empty source name stands for whatever state the layer is in, so Lean takes it from
    // Upright to Left without naming Upright.
    lean.transitions = {{"", "Left", "Lean", true}, {"Left", "Upright", "Lean", false}};
    anim.layers = {motion, lean};
    anim.blend_seconds = 0.1f;

    // With no parameter set, each layer rests in the first state of its list. A parameter never
    // set reads as false, and a layer index past the end gives an empty name.
    scene.run_frames(2);
    EXPECT_EQ(anim.current_state(0), "Idle");
    EXPECT_EQ(anim.current_state(1), "Upright");
    EXPECT_FALSE(anim.get_bool("never set"));
    EXPECT_EQ(anim.current_state(5), "");

    anim.set_bool("Go", true);
    anim.set_bool("Lean", true);
    scene.run_frames(1);
    EXPECT_EQ(anim.current_state(0), "Accelerating");
    EXPECT_EQ(anim.current_state(1), "Left") << "layers move independently";
    // Ten times the blend time, so the easing has settled. The height is 1.0 at rest, minus 0.1
    // from Accelerating and nothing from Left, giving 0.9.
    scene.run_seconds(1.0f);
    EXPECT_NEAR(body.local_position().y, 0.9f, 1e-3f) << "eased to the rest pose plus both layers";
    EXPECT_NEAR(body.local_position().x, -0.2f, 1e-3f);
    EXPECT_NEAR(body.local_euler_angles().z, 10.0f, 0.05f);

    anim.set_bool("Go", false);
    // Lean is still set, but Left moves only x and the roll, so the height returns fully to 1.0.
    scene.run_seconds(1.0f);
    EXPECT_EQ(anim.current_state(0), "Idle");
    EXPECT_NEAR(body.local_position().y, 1.0f, 1e-3f) << "back at rest height";
}

}  // namespace
}  // namespace splitrace
