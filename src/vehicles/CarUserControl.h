// Turns one player's input axes into the move of the car's drive once per physics step: steering
// from the horizontal axis, the vertical axis as both throttle and footbrake (up drives, down brakes
// then reverses) and "Jump" as the handbrake. `P2` picks player 2's axes, so one car model serves
// either seat; player 2's handbrake is "Jump1", so neither player's handbrake brakes the other.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class Drive;
}

namespace splitrace::vehicles {

class CarUserControl : public platform::Component {
public:
    bool P2 = false;  // false: "Horizontal"/"Vertical"/"Jump"; true: "Horizontal1"/"Vertical1"/"Jump1"

    const platform::TypeInfo& type_info() const override;

protected:
    void wake() override;
    void physics_tick() override;

private:
    platform::Drive* m_Car = nullptr;  // the drive on the same object; without one nothing drives
    float h = 0.0f;  // steering read this physics step
    float v = 0.0f;  // throttle and brake read this physics step
};

}  // namespace splitrace::vehicles
