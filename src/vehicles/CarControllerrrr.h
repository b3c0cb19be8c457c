// The game's own minimal wheel controller: player 1's axes become a steer angle on the front wheels
// and a motor torque on the wheels its drivetrain drives, and the four wheel models follow their
// physics wheels. It sets no brake torque (a car that needs brakes carries Braking beside it). A
// move given through the drive interface (player 2's controls) replaces the axes for one tick.
#pragma once

#include "platform/drive.h"

namespace splitrace::platform {
class WheelCollider;
}

namespace splitrace::vehicles {

enum class Drivetrain : int { FWD = 0, RWD = 1, FourWD = 2 };

class CarControllerrrr : public platform::Drive {
public:
    Drivetrain drivetrain = Drivetrain::FWD;
    float maxSteeringAngle = 30.0f;  // degrees at full input
    float torque = 60.0f;            // N·m on each driven wheel at full input
    platform::WheelCollider* frontRightWheel = nullptr;
    platform::WheelCollider* frontLeftWheel = nullptr;
    platform::WheelCollider* rearRightWheel = nullptr;
    platform::WheelCollider* rearLeftWheel = nullptr;
    platform::SceneObject* frontRightTransform = nullptr;
    platform::SceneObject* frontLeftTransform = nullptr;
    platform::SceneObject* rearRightTransfrom = nullptr;
    platform::SceneObject* rearLeftTransform = nullptr;

    void move(float steering, float acceleration, float footbrake, float handbrake) override;
    float engine_rpm() const override;  // the driven wheels' mean: there is no engine model
    int current_gear() const override { return verticalInput < 0.0f ? -1 : 1; }
    float full_lock() const override { return maxSteeringAngle; }
    float rear_slide() const override { return most_sideways_slip({rearLeftWheel, rearRightWheel}); }

    const platform::TypeInfo& type_info() const override;

protected:
    void physics_tick() override;

private:
    void GetInput();
    void Steer();
    void Accelerate();
    void UpdateWheelPoses();
    void UpdateWheelPose(platform::WheelCollider* wheel, platform::SceneObject* model);

    float horizontalInput = 0.0f;
    float verticalInput = 0.0f;
    float steeringAngle = 0.0f;  // degrees, last set
};

}  // namespace splitrace::vehicles
