// An arcade drive on the body alone, no wheels: player 1's vertical axis pushes the car along its
// own forward axis at one strength whatever the stick's travel, the horizontal axis spins it about
// its own up axis, its sideways slide is wiped out every physics tick (full grip) and an extra
// downward force keeps it on the ground over bumps and ramps.
#pragma once

#include "platform/drive.h"

namespace splitrace::vehicles {

class NewCarDrive : public platform::Drive {
public:
    float speed = 0.0f;              // drive force / 10, newtons
    float turnspeed = 0.0f;          // turning torque / 10, N·m
    float GravityMultiplier = 0.0f;  // extra downward force / 10, newtons

    void move(float steering, float acceleration, float footbrake, float handbrake) override;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;

private:
    void Move();
    void Turn();
    void Fall();

    platform::RigidBody* rb = nullptr;
    float HorMov = 0.0f;
    float VerMov = 0.0f;
};

}  // namespace splitrace::vehicles
