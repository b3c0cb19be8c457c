// A brake assist for a car on the game's own wheel controller: while player 1 pulls the vertical
// axis back and the car moves, it cuts every motor torque and clamps all four wheels; pulled back
// at a standstill, it lets the brakes go. Once the axis is back at rest or forward it lets go of a
// clamp it set, or the car could never drive off again (the wheel controller sets no brakes).
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class RigidBody;
class WheelCollider;
}  // namespace splitrace::platform

namespace splitrace::vehicles {

class Braking : public platform::Component {
public:
    static constexpr float clamp_torque = 1000000.0f;  // N·m: locks any wheel

    platform::WheelCollider* FL = nullptr;
    platform::WheelCollider* FR = nullptr;
    platform::WheelCollider* BL = nullptr;
    platform::WheelCollider* BR = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    float VerticalInput = 0.0f;
    float Speed = 0.0f;  // km/h
    platform::RigidBody* rb = nullptr;
    bool clamped_ = false;  // this assist's clamp is on the wheels
};

}  // namespace splitrace::vehicles
