// A player's axes reach the car's move: the seat's own steering, vertical and handbrake axes.
#include <gtest/gtest.h>

#include "car_rig.h"
#include "vehicles/CarUserControl.h"

namespace splitrace {
namespace {

using testing::CarRig;

// A fresh rig per case holds a single axis for one frame, then all four inputs of the controller
// are compared. An axis that leaks into a second input therefore fails just as one that never
// arrives does. The "ignores" cases hold the other seat's axis and expect four zeros.
TEST(CarUserControl, ReadsOnlyItsSeatsAxesHandbrakeIncluded) {
    struct Case {
        const char* what;
        scenes::Seat seat;
        const char* axis;
        float value;
        float steering, throttle, brake, handbrake;
    };
    // The brake is expected as a positive share: Vertical1 at -1.0 gives brake 1.0 and throttle 0.
    // Player 2's handbrake is held at 0.7, not 1, so the value has to pass through as it is and
    // not merely switch the handbrake on.
    const Case cases[] = {
        {"player 1 steers with Horizontal", scenes::Seat::Player1, "Horizontal", 0.6f, 0.6f, 0, 0, 0},
        {"player 1 ignores Horizontal1", scenes::Seat::Player1, "Horizontal1", 0.6f, 0, 0, 0, 0},
        {"player 1 drives with Vertical", scenes::Seat::Player1, "Vertical", 0.5f, 0, 0.5f, 0, 0},
        {"player 1 ignores Vertical1", scenes::Seat::Player1, "Vertical1", 0.5f, 0, 0, 0, 0},
        {"player 2 steers with Horizontal1", scenes::Seat::Player2, "Horizontal1", -0.4f, -0.4f, 0, 0, 0},
        {"player 2 ignores Horizontal", scenes::Seat::Player2, "Horizontal", -0.4f, 0, 0, 0, 0},
        {"player 2 brakes with Vertical1", scenes::Seat::Player2, "Vertical1", -1.0f, 0, 0, 1.0f, 0},
        {"player 2 ignores Vertical", scenes::Seat::Player2, "Vertical", -1.0f, 0, 0, 0, 0},
        {"player 1 handbrake is Jump", scenes::Seat::Player1, "Jump", 1.0f, 0, 0, 0, 1.0f},
        {"player 1 ignores Jump1", scenes::Seat::Player1, "Jump1", 1.0f, 0, 0, 0, 0},
        {"player 2 handbrake is Jump1", scenes::Seat::Player2, "Jump1", 0.7f, 0, 0, 0, 0.7f},
        {"player 2 ignores Jump", scenes::Seat::Player2, "Jump", 0.7f, 0, 0, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A held axis stays held until it is set again, so sharing one rig would carry the
        // previous case's input into the next.
        CarRig rig(3, c.seat);
        EXPECT_EQ(rig.car.get<vehicles::CarUserControl>()->P2, c.seat == scenes::Seat::Player2);
        rig.hold(c.axis, c.value);
        rig.scene.run_frames(1);
        EXPECT_FLOAT_EQ(rig.controller.steering(), c.steering);
        EXPECT_FLOAT_EQ(rig.controller.throttle(), c.throttle);
        EXPECT_FLOAT_EQ(rig.controller.brake(), c.brake);
        EXPECT_FLOAT_EQ(rig.controller.handbrake(), c.handbrake);
    }
}

// Both halves use the same rig, so the second also shows that the brake drops back to zero once
// the axis turns positive.
TEST(CarUserControl, OneVerticalValueIsBothThrottleAndFootbrake) {
    CarRig rig;
    rig.hold("Vertical", -1.0f);
    rig.scene.run_frames(1);
    EXPECT_FLOAT_EQ(rig.controller.throttle(), 0.0f) << "pulling back gives no throttle";
    EXPECT_FLOAT_EQ(rig.controller.brake(), 1.0f) << "and the full brake";
    rig.hold("Vertical", 0.5f);
    rig.scene.run_frames(1);
    EXPECT_FLOAT_EQ(rig.controller.throttle(), 0.5f);
    EXPECT_FLOAT_EQ(rig.controller.brake(), 0.0f);
}

// The axis is held so that there is an input to pass on while the object has no controller to take
// it. Running the three frames to the end is the whole check.
TEST(CarUserControl, CarWithoutAVehicleControllerIsLeftAlone) {
    splitrace::testing::HeadlessScene scene;
    platform::SceneObject& car = scene.add_object("Car", "player1");
    car.add<vehicles::CarUserControl>();
    scene.input().hold_axis("Vertical", 1.0f);
    scene.run_frames(3);  // nothing to drive, nothing to crash
    SUCCEED();
}

}  // namespace
}  // namespace splitrace
