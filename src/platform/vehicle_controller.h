// The wheeled-vehicle controller every player car carries: it turns one move (steering,
// acceleration, footbrake, handbrake) into steer angles, motor torques and brake torques on the
// car's four physics wheels, through an engine with a torque curve and an automatic gearbox. Scene
// content tunes it per car. On the car's root, beside its rigid body; main thread only.
#pragma once

#include <array>
#include <vector>

#include "platform/drive.h"
#include "platform/math.h"

namespace splitrace::platform {

class RigidBody;
class WheelCollider;

enum class DriveType { FrontWheels, RearWheels, AllWheels };

// A car engine's range when nothing says otherwise: the controller's defaults, and what the engine
// sound assumes of a drive that models no engine.
inline constexpr float default_idle_rpm = 900.0f;
inline constexpr float default_redline_rpm = 7000.0f;

struct TorquePoint {
    float rpm;     // engine revolutions per minute
    float torque;  // N·m at the crank at full throttle
};

class VehicleController : public Drive {
public:
    // --- wheels, set by the scene: front left, front right, rear left, rear right
    std::array<WheelCollider*, 4> wheels{};

    // --- tuning
    float max_steer_angle = 25.0f;  // degrees at full steering; takes effect at the next move
    DriveType drive = DriveType::RearWheels;
    // Full-throttle torque against engine speed, rising rpm; linear in between, flat beyond the ends.
    std::vector<TorquePoint> torque_curve{{1000.0f, 180.0f}, {4500.0f, 300.0f}, {7000.0f, 230.0f}};
    float idle_rpm = default_idle_rpm;
    float redline_rpm = default_redline_rpm;  // fuel cut above this
    std::vector<float> gear_ratios{3.2f, 2.1f, 1.5f, 1.15f, 0.92f};
    float reverse_ratio = 3.0f;
    float final_drive = 3.7f;
    float shift_up_rpm = 6200.0f;
    float shift_down_rpm = 3000.0f;
    float top_speed = 200.0f;        // km/h; the engine gives nothing above it
    float reverse_top_speed = 30.0f; // km/h
    float brake_torque = 2500.0f;    // N·m per wheel at full footbrake
    float handbrake_torque = 8000.0f;  // N·m per rear wheel at full handbrake: locks them
    // Below this forward speed (km/h) a held footbrake stops braking and reverses.
    float reverse_below_speed = 3.0f;
    // 0 lets the driven wheels spin freely, 1 trims the torque to what the tyres can put down.
    float traction_control = 0.5f;
    // 0 lets the footbrake lock the wheels, 1 trims it to what the tyres can hold, so the car still
    // steers while braking hard. The handbrake is never trimmed: it is there to lock the rear.
    float anti_lock = 1.0f;
    float engine_braking = 0.12f;    // share of the curve's torque that drags a closed throttle
    float downforce = 1.5f;          // newtons per (m/s)², pushing the car onto the road
    float drag = 0.4f;               // newtons per (m/s)², against the car's motion

    // The move operation: steering in [-1, 1] (negative left), acceleration in [0, 1], footbrake in
    // [-1, 0] (its magnitude brakes, then reverses once the car is slow), handbrake in [0, 1].
    // Values outside the ranges are clamped.
    void move(float steering, float acceleration, float footbrake, float handbrake) override;

    // --- what the controller reports (presentation, readouts, tests)
    float speed() const override;   // km/h along the car's forward, negative in reverse
    float engine_rpm() const override { return engine_rpm_; }
    int current_gear() const override { return reversing_ ? -1 : gear_; }  // 1 upwards, -1 in reverse
    float full_lock() const override { return max_steer_angle; }
    float rear_slide() const override { return most_sideways_slip({wheels[2], wheels[3]}); }
    float steering() const { return steering_; }
    float throttle() const { return throttle_; }
    float brake() const { return brake_; }
    float handbrake() const { return handbrake_; }
    bool reversing() const { return reversing_; }
    // Full-throttle engine torque at `rpm`, from the curve.
    float curve_torque(float rpm) const;

    const TypeInfo& type_info() const override;

protected:
    void wake() override;
    void physics_tick() override;

private:
    RigidBody* body() const;
    bool is_driven(std::size_t wheel) const;
    float driven_wheel_rpm() const;
    void update_gear(float wheel_rpm, float forward_speed);
    void update_direction(float forward_speed);
    // A driven wheel's torque through traction control, which learns from its spin.
    float traction_limited(std::size_t wheel, float torque, float forward_speed);
    float wheel_brake(std::size_t wheel, float drag_torque) const;

    mutable RigidBody* body_ = nullptr;
    float engine_rpm_ = 0.0f;
    int gear_ = 1;
    float steering_ = 0.0f;
    float throttle_ = 0.0f;
    float brake_ = 0.0f;
    float handbrake_ = 0.0f;
    bool reversing_ = false;
    float shift_cooldown_ = 0.0f;  // seconds before the next shift
    std::array<float, 4> traction_gain_{1.0f, 1.0f, 1.0f, 1.0f};  // traction control's cut per wheel
};

}  // namespace splitrace::platform
