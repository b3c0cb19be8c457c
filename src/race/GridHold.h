// Holds a player's car on the grid until the countdown hands the controls over: every physics step
// of the count it brakes each of the car's wheels, after whatever drives them has set its own
// torques, and takes away what the last step gave the body along the ground, so no car rolls or
// creeps off down a sloping grid, whichever controller drives it. The countdown
// itself leaves the cars alone; this stands beside it on each car.
#pragma once

#include <vector>

#include "platform/component.h"

namespace splitrace::platform {
class WheelCollider;
}
namespace splitrace::race {

class Countdown;

class GridHold : public platform::Component {
public:
    Countdown* countdown = nullptr;  // found by the name "Countdown" at start when unset
    float holdTorque = 6000.0f;            // N·m on each wheel: more than any engine pulls
    bool P2 = false;                       // the seat's axes: player 2's ("Vertical1", "Horizontal1")

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    // Added to the car after its controllers, so it ticks after them.
    void physics_tick() override;

private:
    std::vector<platform::WheelCollider*> wheels_;
    bool holding_ = false;
    std::vector<float> own_;   // each wheel's brake as its controller last set it
    std::vector<float> held_;  // what the hold set it to
};

}  // namespace splitrace::race
