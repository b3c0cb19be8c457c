// A brake assist for a car on the game's own wheel controller: while its player (player 1, or
// player 2 with `P2`) pulls the vertical axis back and the car rolls forward, it cuts every motor torque and clamps all four wheels; pulled
// back at a standstill or rolling backwards, it lets the brakes go, so the wheel controller's
// backward torque reverses the car. Left alone at a standstill it holds the wheels, so the car
// stands still until driven. Once the axis is pushed forward it lets go of what it set, or the car
// could never drive off again (the wheel controller sets no brakes).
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
    static constexpr float parking_torque = 3000.0f;   // N·m per wheel: holds a car on any slope
    static constexpr float creep_speed = 1.0f;         // km/h: below it the car counts as stopped

    bool P2 = false;  // reads "Vertical1" instead of "Vertical": player 2's copy of the car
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
    enum class Hold { None, Clamp, Parked };
    Hold hold_ = Hold::None;  // what this assist has on the wheels
};

}  // namespace splitrace::vehicles
