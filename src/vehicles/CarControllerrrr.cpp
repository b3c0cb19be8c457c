/*
 * Turns one signed steering input and one signed drive input into steer angles and motor torques
 * on the wheel colliders, once per physics tick. The input is a move handed in through move() or,
 * without one, the player's axes. GetInput leaves it in two fields that Steer and Accelerate then
 * read, so it has to run first. The wheel models are posed from the colliders last and feed
 * nothing back into the driving.
 */
#include "vehicles/CarControllerrrr.h"

#include <algorithm>

#include "platform/input.h"
#include "platform/render_service.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

void CarControllerrrr::move(float steering, float acceleration, float footbrake, float handbrake) {
    // Nothing is applied here: the move waits until GetInput takes it in the next physics tick.
    keep_move(steering, acceleration, footbrake, handbrake);
}

void CarControllerrrr::physics_tick() {
    GetInput();
    Steer();
    Accelerate();
    UpdateWheelPoses();
}

void CarControllerrrr::GetInput() {
    if (const auto m = take_move()) {
        // Throttle forward, or the footbrake as torque backwards: the one signed input this drive knows.
        horizontalInput = m->steering;
        // Throttle wins when both are given: acceleration 0.3 with footbrake -0.6 gives 0.3, and
        // acceleration 0 with -0.6 gives -0.6. The footbrake counts only when negative; a positive
        // one is cut to 0. The handbrake is not used.
        verticalInput = m->acceleration > 0.0f ? m->acceleration : std::min(m->footbrake, 0.0f);
        return;
    }
    horizontalInput = input().axis("Horizontal");
    verticalInput = input().axis("Vertical");
}

void CarControllerrrr::Steer() {
    steeringAngle = maxSteeringAngle * horizontalInput;
    if (frontLeftWheel) frontLeftWheel->steer_angle = steeringAngle;
    if (frontRightWheel) frontRightWheel->steer_angle = steeringAngle;
}

void CarControllerrrr::Accelerate() {
    // The torque is per driven wheel, not shared out: torque 100 at input 0.5 puts 50 on each, so
    // 100 in all with two driven wheels and 200 with four.
    const float m = torque * verticalInput;
    const auto drive = [m](platform::WheelCollider* w) {
        if (w) w->motor_torque = m;
    };
    switch (drivetrain) {
        case Drivetrain::FWD:
            drive(frontLeftWheel), drive(frontRightWheel);
            break;
        case Drivetrain::RWD:
            drive(rearLeftWheel), drive(rearRightWheel);
            break;
        case Drivetrain::FourWD:
            drive(frontLeftWheel), drive(frontRightWheel), drive(rearLeftWheel), drive(rearRightWheel);
            break;
    }
}

void CarControllerrrr::UpdateWheelPoses() {
    if (!platform::presenting(engine())) return;  // the models only show the wheels
    UpdateWheelPose(frontLeftWheel, frontLeftTransform);
    UpdateWheelPose(frontRightWheel, frontRightTransform);
    UpdateWheelPose(rearLeftWheel, rearLeftTransform);
    UpdateWheelPose(rearRightWheel, rearRightTransfrom);
}

void CarControllerrrr::UpdateWheelPose(platform::WheelCollider* wheel, platform::SceneObject* model) {
    // A wheel without a model still steers and drives; it is just not drawn from here.
    if (!wheel || !model) return;
    platform::Vec3 position;
    platform::Quat rotation;
    wheel->world_pose(position, rotation);
    model->set_pose(position, rotation);
}

float CarControllerrrr::engine_rpm() const {
    // FourWD passes both tests, so it counts both axles.
    const bool front = drivetrain != Drivetrain::RWD, rear = drivetrain != Drivetrain::FWD;
    float sum = 0.0f;
    int n = 0;
    for (const auto* w : {front ? frontLeftWheel : nullptr, front ? frontRightWheel : nullptr,
                          rear ? rearLeftWheel : nullptr, rear ? rearRightWheel : nullptr})
        if (w) sum += w->rpm(), ++n;
    // The mean covers only driven wheels that are set: 300 and 320 rpm give 310. With none set it
    // is 0, which also avoids dividing by zero.
    return n ? sum / static_cast<float>(n) : 0.0f;
}

const platform::TypeInfo& CarControllerrrr::type_info() const {
    // Built on the first call and shared by every instance afterwards.
    static const platform::TypeInfo info = platform::describe<CarControllerrrr>("CarControllerrrr")
                                               .field("drivetrain", &CarControllerrrr::drivetrain, Drivetrain::FourWD)
                                               .field("maxSteeringAngle", &CarControllerrrr::maxSteeringAngle)
                                               .field("torque", &CarControllerrrr::torque)
                                               .field("frontRightWheel", &CarControllerrrr::frontRightWheel)
                                               .field("frontLeftWheel", &CarControllerrrr::frontLeftWheel)
                                               .field("rearRightWheel", &CarControllerrrr::rearRightWheel)
                                               .field("rearLeftWheel", &CarControllerrrr::rearLeftWheel)
                                               .field("frontRightTransform", &CarControllerrrr::frontRightTransform)
                                               .field("frontLeftTransform", &CarControllerrrr::frontLeftTransform)
                                               .field("rearRightTransfrom", &CarControllerrrr::rearRightTransfrom)
                                               .field("rearLeftTransform", &CarControllerrrr::rearLeftTransform);
    return info;
}

}  // namespace splitrace::vehicles
