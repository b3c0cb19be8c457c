// The nitro on a real car body: the push along the car's own forward axis, the budget counted in
// physics steps, exhaustion, release, and refills from "Nitro" pickups through real triggers.
#include <charconv>
#include <gtest/gtest.h>

#include "car_rig.h"
#include "platform/collider.h"
#include "platform/log.h"
#include "vehicles/CarControlller1.h"
#include "vehicles/CarUserControl.h"

namespace splitrace {
namespace {

using testing::CarRig;

// These tests drive the nitro component on a complete simulated car and count its budget in
// physics steps. NitroRig builds the car and hands the component its button; a test then sets the
// budget or thrust, presses, and lets boost_steps() or run() advance the scene. The pressed state,
// the remaining budget and the button's visibility are the shared state that the checks read back.
// A refill goes through a real trigger overlap in pickup(), so tag matching and event delivery are
// exercised too. The 250 comes from 5 / 0.02.
constexpr int steps_in_full_budget = 250;  // 5 seconds of 0.02-second physics steps

// The base class builds the scene and the car first, so the reference to the nitro component can
// be bound in the initialiser list. The car must carry that component, because the result of the
// lookup is dereferenced unchecked.
struct NitroRig : CarRig {
    explicit NitroRig(scenes::Seat seat = scenes::Seat::SinglePlayer, platform::Quat heading = platform::identity_rotation())
        : CarRig(3, seat, heading), nitro(*car.get<vehicles::CarControlller>()), button(scene.add_object("NitroButton")) {
        // The component shows and hides this object itself, so it has to be set before the first
        // press or pickup.
        nitro.NitroButton = &button;
    }
    // Physics steps run while the boost fires, until it stops by itself (or `limit` steps pass).
    int boost_steps(int limit = 1000) {
        // The step in which the boost switches itself off is counted too, since the flag is tested
        // before each frame and not after it. If the boost never ended, the loop would return
        // `limit`, which is four times a full budget and so fails the equality checks.
        int steps = 0;
        while (nitro.isNitro && steps < limit) {
            scene.run_frames(1);
            ++steps;
        }
        return steps;
    }
    // Drives the car through a pickup with `tag`: a trigger dropped over it, then taken away.
    void pickup(const std::string& tag) {
        platform::SceneObject& p = scene.add_object("Pickup", tag);
        // The box is centred 1.5 above the car's position so that it surrounds the body and not
        // the ground under it.
        p.add<platform::Collider>().set_box({4.0f, 3.0f, 6.0f}, {0.0f, 1.5f, 0.0f}).set_trigger(true);
        p.set_position(car.position());
        // One frame is enough for the overlap to be reported. Destroying the object afterwards
        // keeps the same pickup from acting again in later steps.
        scene.run_frames(1);
        p.destroy();
    }

    vehicles::CarControlller& nitro;
    platform::SceneObject& button;
};

TEST(CarControlller, FullBudgetBoostsForFiveSecondsOfStepsThenStopsByItself) {
    NitroRig rig;
    rig.nitro.NitroSpeed = 600.0f;
    // Building the rig may log lines of its own, so only the difference from this count is
    // compared.
    const std::size_t lines_before = rig.scene.log().lines_written();
    rig.nitro.NitroPressed();
    EXPECT_FALSE(rig.button.active_self()) << "pressing hides the button";
    EXPECT_EQ(rig.boost_steps(), steps_in_full_budget);
    EXPECT_FALSE(rig.nitro.isNitro);
    // Taking 0.02f away 250 times gathers rounding error, hence a tolerance and not an exact zero.
    EXPECT_NEAR(rig.nitro.NitroValue, 0.0f, 1e-4f);
    EXPECT_EQ(rig.scene.log().lines_written() - lines_before, static_cast<std::size_t>(steps_in_full_budget))
        << "one line of budget per boosted step";
    // 5 - 0.02 = 4.98, so the line is written after the step has been paid for.
    EXPECT_TRUE(rig.scene.log().contains("4.98")) << "the first step's budget, as a plain number";
}

TEST(CarControlller, PushActsAlongTheCarsOwnForwardAxis) {
    // Facing world +x; with the drive train idle the push alone moves the car.
    NitroRig rig(scenes::Seat::SinglePlayer, platform::euler_degrees(0.0f, 90.0f, 0.0f));
    // Player input and the drive train are both switched off, otherwise engine or brake forces
    // would mix with the push.
    rig.car.get<vehicles::CarUserControl>()->set_enabled(false);
    rig.controller.set_enabled(false);
    // With the controller disabled nothing rewrites the wheels, so torques it had already set are
    // cleared by hand.
    for (std::size_t i = 0; i < 4; ++i) rig.wheel(i).motor_torque = rig.wheel(i).brake_torque = 0.0f;
    rig.nitro.NitroSpeed = 600.0f;
    rig.nitro.NitroPressed();
    rig.run(1.0f);
    const platform::Vec3 v = rig.body.velocity();
    // The force is ten times NitroSpeed, here 6000. On a body of mass 1000, for example, one
    // second from rest would give 6 m/s. The last factor is the duration and must match the run()
    // above.
    const float expected = rig.nitro.NitroSpeed * 10.0f / rig.body.mass * 1.0f;  // a = F / m, for 1 s
    EXPECT_NEAR(v.x, expected, 0.1f * expected);
    EXPECT_NEAR(v.z, 0.0f, 0.05f * expected);
}

// A press is accepted even at zero. The single step still costs 0.02 and the budget is not
// clamped, so it ends at -0.02 before the boost stops.
TEST(CarControlller, PressWithNoBudgetLeftGivesExactlyOneStep) {
    NitroRig rig;
    rig.nitro.NitroValue = 0.0f;
    const std::size_t lines_before = rig.scene.log().lines_written();
    rig.nitro.NitroPressed();
    EXPECT_EQ(rig.boost_steps(), 1);
    EXPECT_FLOAT_EQ(rig.nitro.NitroValue, -0.02f);
    EXPECT_EQ(rig.scene.log().lines_written() - lines_before, 1u);
}

TEST(CarControlller, ReleaseKeepsTheRestAndAPickupRefillsToFiveNotMore) {
    NitroRig rig;
    rig.nitro.NitroPressed();
    rig.run(2.0f);
    rig.nitro.NitroReleased();
    // This second without the button proves that release stops the spending: 5 - 2 = 3 must still
    // be there, where a running boost would have left 2.
    rig.run(1.0f);
    EXPECT_NEAR(rig.nitro.NitroValue, 3.0f, 1e-3f);
    EXPECT_FALSE(rig.button.active_self()) << "the button stays hidden after a release";

    rig.pickup("Nitro");
    // The pickup sets the budget and does not add to it: 3 becomes 5, not 8.
    EXPECT_FLOAT_EQ(rig.nitro.NitroValue, 5.0f);
    EXPECT_TRUE(rig.button.active_self()) << "a pickup shows the button again";
    EXPECT_FALSE(rig.nitro.isNitro) << "a pickup does not fire the boost";
}

TEST(CarControlller, PickupDuringABoostExtendsItToFiveSecondsFromThen) {
    NitroRig rig;
    rig.nitro.NitroPressed();
    rig.run(3.0f);
    ASSERT_TRUE(rig.nitro.isNitro);
    rig.pickup("Nitro");
    EXPECT_TRUE(rig.nitro.isNitro) << "the boost carries on";
    // Two seconds, or 100 steps, were left before the pickup. Exactly 250 more means the budget
    // stood at a full 5 when the pickup's frame ended, with nothing yet taken from the refill.
    EXPECT_EQ(rig.boost_steps(), steps_in_full_budget);
}

TEST(CarControlller, OnlyTheNitroTagRefills) {
    // Lower-case "nitro" shows that the comparison is case-sensitive, and the empty string stands
    // for an untagged object.
    for (const char* tag : {"nitro", "track", "player1", ""}) {
        SCOPED_TRACE(tag);
        NitroRig rig;
        // Starting at 1 makes a wrong refill visible, because a full budget would look the same
        // before and after.
        rig.nitro.NitroValue = 1.0f;
        rig.pickup(tag);
        EXPECT_FLOAT_EQ(rig.nitro.NitroValue, 1.0f);
        EXPECT_TRUE(rig.button.active_self());
    }
}

TEST(CarControlller, PlayerTwosTwinBehavesTheSame) {
    NitroRig rig(scenes::Seat::Player2);
    // The twin derives from the common class, which is why the rig can hold either one through the
    // same reference.
    ASSERT_NE(dynamic_cast<vehicles::CarControlller1*>(&rig.nitro), nullptr) << "player 2's cars carry the twin";
    EXPECT_EQ(rig.nitro.type_info().name(), "CarControlller1");
    EXPECT_FLOAT_EQ(rig.nitro.NitroValue, 5.0f);
    rig.nitro.NitroPressed();
    EXPECT_EQ(rig.boost_steps(), steps_in_full_budget);
}

TEST(CarControlller, ButtonBindsToTheReflectedOperations) {
    NitroRig rig;
    const platform::TypeInfo& info = rig.nitro.type_info();
    ASSERT_NE(info.find_operation("NitroPressed"), nullptr);
    ASSERT_NE(info.find_operation("NitroReleased"), nullptr);
    // A button knows its handler only by name. Calling through the reflected entry with no
    // arguments must have the same effect as the direct call, and the assertions above keep a
    // missing name from being dereferenced.
    info.find_operation("NitroPressed")->call(rig.nitro, {});
    EXPECT_TRUE(rig.nitro.isNitro);
    info.find_operation("NitroReleased")->call(rig.nitro, {});
    EXPECT_FALSE(rig.nitro.isNitro);
}

}  // namespace
}  // namespace splitrace
