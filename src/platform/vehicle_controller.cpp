#include "platform/vehicle_controller.h"

#include <algorithm>
#include <cmath>

#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::platform {

namespace {

constexpr float shift_pause = 0.4f;  // seconds between gear changes, so a shift cannot hunt
// Traction control lets through this much more torque than the tyre's grip can hold, so a full
// launch still chirps the tyres.
constexpr float grip_headroom = 1.05f;
// Wheelspin, as a share of the ground speed, that traction control answers by cutting torque, and
// how fast it cuts and restores it (share of full torque per second).
constexpr float spin_allowed = 0.15f;
constexpr float gain_cut_rate = 8.0f;
constexpr float gain_return_rate = 2.0f;
constexpr float rear_brake_share = 0.6f;  // rear brakes weaker than the front: stable under braking

float finite_clamp(float value, float low, float high) {
    return std::isfinite(value) ? std::clamp(value, low, high) : 0.0f;
}

bool is_front(std::size_t wheel) { return wheel < 2; }

}  // namespace

void VehicleController::wake() { body_ = object().get<RigidBody>(); }

RigidBody* VehicleController::body() const {
    if (!body_) body_ = object().get<RigidBody>();
    return body_;
}

float VehicleController::speed() const {
    const RigidBody* b = body();
    return b ? glm::dot(b->velocity(), object().forward()) * kmh_per_ms : 0.0f;
}

float VehicleController::curve_torque(float rpm) const {
    if (torque_curve.empty()) return 0.0f;
    if (rpm <= torque_curve.front().rpm) return torque_curve.front().torque;
    for (std::size_t i = 1; i < torque_curve.size(); ++i) {
        const TorquePoint& a = torque_curve[i - 1];
        const TorquePoint& b = torque_curve[i];
        if (rpm <= b.rpm) {
            const float span = b.rpm - a.rpm;
            return span > 0.0f ? a.torque + (b.torque - a.torque) * (rpm - a.rpm) / span : b.torque;
        }
    }
    return torque_curve.back().torque;
}

bool VehicleController::is_driven(std::size_t wheel) const {
    return wheels[wheel] && (drive == DriveType::AllWheels || (drive == DriveType::FrontWheels) == is_front(wheel));
}

// The engine turns with the driven wheels that carry load: a wheel in the air spins up freely and
// tells nothing of the road speed, and reading it would put the engine on the fuel cut and leave a
// car tipped against a barrier unable to drive off. All of them in the air, it turns with them all.
float VehicleController::driven_wheel_rpm() const {
    float sum = 0.0f, grounded_sum = 0.0f;
    int count = 0, grounded = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i) {
        if (!is_driven(i)) continue;
        sum += wheels[i]->rpm();
        ++count;
        if (wheels[i]->is_grounded()) grounded_sum += wheels[i]->rpm(), ++grounded;
    }
    if (grounded) return grounded_sum / static_cast<float>(grounded);
    return count ? sum / static_cast<float>(count) : 0.0f;
}

void VehicleController::update_gear(float wheel_rpm, float forward_speed) {
    shift_cooldown_ = std::max(shift_cooldown_ - delta_time(), 0.0f);
    if (reversing_) return;
    const int top_gear = static_cast<int>(gear_ratios.size());
    if (top_gear == 0) return;
    gear_ = std::clamp(gear_, 1, top_gear);
    if (shift_cooldown_ > 0.0f) return;
    const float in_gear = std::abs(wheel_rpm) * gear_ratios[static_cast<std::size_t>(gear_ - 1)] * final_drive;
    if (in_gear > shift_up_rpm && gear_ < top_gear && forward_speed > 0.0f) {
        ++gear_;
        shift_cooldown_ = shift_pause;
    } else if (in_gear < shift_down_rpm && gear_ > 1) {
        --gear_;
        shift_cooldown_ = shift_pause;
    }
}

// Brake, then reverse: a held footbrake stops the car and, once it is slow, drives it backwards
// until the throttle is pressed again.
void VehicleController::update_direction(float forward_speed) {
    if (throttle_ > 0.0f)
        reversing_ = false;
    else if (brake_ > 0.0f)
        reversing_ = forward_speed < reverse_below_speed;
    else if (forward_speed > reverse_below_speed)
        reversing_ = false;
}

// Traction control: the torque is first trimmed to what the tyre can put down after holding the
// car in the corner, then cut back further while the wheel still spins and let back in once it
// grips. At 1 the wheel barely spins and the tail stays put; at 0 it spins up freely. In the air
// there is nothing to put down.
float VehicleController::traction_limited(std::size_t i, float torque, float forward_speed) {
    const WheelCollider* wheel = wheels[i];
    const float tc = std::clamp(traction_control, 0.0f, 1.0f);
    const auto hit = wheel->ground_hit();
    float grip_torque = 0.0f;
    float& gain = traction_gain_[i];
    if (hit) {
        const float grip = wheel->forward_grip * hit->force;
        const float left = std::sqrt(std::max(grip * grip - hit->sideways_force * hit->sideways_force, 0.0f));
        grip_torque = left * wheel->radius * grip_headroom;
        const float slip = reversing_ ? -hit->forward_slip : hit->forward_slip;
        const bool spinning = slip > spin_allowed * std::max(std::abs(forward_speed) / kmh_per_ms, 3.0f);
        gain += (spinning ? -gain_cut_rate : gain_return_rate) * delta_time();
    }
    gain = std::clamp(gain, 1.0f - tc, 1.0f);
    torque -= tc * std::max(torque - grip_torque, 0.0f);
    return torque * gain;
}

// The footbrake, trimmed by the anti-lock, with the engine's drag on a driven wheel; the handbrake
// on a rear one.
float VehicleController::wheel_brake(std::size_t i, float drag_torque) const {
    const WheelCollider* wheel = wheels[i];
    float brake = reversing_ ? 0.0f : brake_ * brake_torque * (is_front(i) ? 1.0f : rear_brake_share);
    if (brake > 0.0f && anti_lock > 0.0f) {
        const auto hit = wheel->ground_hit();
        const float grip_torque = hit ? wheel->forward_grip * hit->force * wheel->radius : 0.0f;
        brake -= std::clamp(anti_lock, 0.0f, 1.0f) * std::max(brake - grip_torque, 0.0f);
    }
    if (is_driven(i)) brake += drag_torque;
    if (!is_front(i)) brake = std::max(brake, handbrake_ * handbrake_torque);
    return brake;
}

void VehicleController::move(float steering, float acceleration, float footbrake, float handbrake) {
    steering_ = finite_clamp(steering, -1.0f, 1.0f);
    throttle_ = finite_clamp(acceleration, 0.0f, 1.0f);
    brake_ = -finite_clamp(footbrake, -1.0f, 0.0f);
    handbrake_ = finite_clamp(handbrake, 0.0f, 1.0f);

    const float steer = steering_ * max_steer_angle;
    for (std::size_t i = 0; i < 2; ++i)
        if (wheels[i]) wheels[i]->steer_angle = steer;

    const float forward_speed = speed();
    update_direction(forward_speed);

    const float wheel_rpm = driven_wheel_rpm();
    update_gear(wheel_rpm, forward_speed);

    const float demand = reversing_ ? brake_ : throttle_;
    const float gear_ratio = reversing_ || gear_ratios.empty()
                                 ? reverse_ratio
                                 : gear_ratios[static_cast<std::size_t>(std::clamp(gear_, 1, static_cast<int>(gear_ratios.size())) - 1)];
    const float ratio = gear_ratio * final_drive;
    engine_rpm_ = std::clamp(std::abs(wheel_rpm) * ratio, idle_rpm, redline_rpm * 1.05f);

    float engine_torque = curve_torque(engine_rpm_) * demand;
    if (engine_rpm_ >= redline_rpm) engine_torque = 0.0f;
    // The limiter fades the engine out over the last 5 km/h below the top speed.
    const float limit = reversing_ ? reverse_top_speed : top_speed;
    const float over = reversing_ ? -forward_speed : forward_speed;
    engine_torque *= std::clamp((limit - over) / 5.0f, 0.0f, 1.0f);

    int driven_count = 0;
    for (std::size_t i = 0; i < wheels.size(); ++i)
        if (is_driven(i)) ++driven_count;
    const float per_wheel = driven_count ? engine_torque * ratio / static_cast<float>(driven_count) : 0.0f;
    const float drag_torque = demand == 0.0f && driven_count
                                  ? engine_braking * curve_torque(engine_rpm_) * ratio / static_cast<float>(driven_count)
                                  : 0.0f;

    for (std::size_t i = 0; i < wheels.size(); ++i) {
        WheelCollider* wheel = wheels[i];
        if (!wheel) continue;
        float torque = is_driven(i) ? per_wheel : 0.0f;
        // The engine cannot turn a wheel faster than its redline through the gear: a wheel spinning
        // in the air beyond that gets nothing more.
        if (std::abs(wheel->rpm()) * ratio >= redline_rpm) torque = 0.0f;
        if (torque != 0.0f && traction_control > 0.0f) torque = traction_limited(i, torque, forward_speed);
        wheel->motor_torque = reversing_ ? -torque : torque;
        wheel->brake_torque = wheel_brake(i, drag_torque);
    }
}

void VehicleController::physics_tick() {
    RigidBody* b = body();
    if (!b) return;
    const Vec3 v = b->velocity();
    const float speed_ms = glm::length(v);
    if (speed_ms < 1e-3f) return;
    const float along = glm::dot(v, object().forward());
    b->add_force(-v * (drag * speed_ms) - object().up() * (downforce * along * along));
}

const TypeInfo& VehicleController::type_info() const {
    static const TypeInfo info = describe<VehicleController>("VehicleController")
                                     .field("maxSteerAngle", &VehicleController::max_steer_angle)
                                     .field("drive", &VehicleController::drive, DriveType::AllWheels)
                                     .field("idleRpm", &VehicleController::idle_rpm)
                                     .field("redlineRpm", &VehicleController::redline_rpm)
                                     .field("reverseRatio", &VehicleController::reverse_ratio)
                                     .field("finalDrive", &VehicleController::final_drive)
                                     .field("shiftUpRpm", &VehicleController::shift_up_rpm)
                                     .field("shiftDownRpm", &VehicleController::shift_down_rpm)
                                     .field("topSpeed", &VehicleController::top_speed)
                                     .field("reverseTopSpeed", &VehicleController::reverse_top_speed)
                                     .field("brakeTorque", &VehicleController::brake_torque)
                                     .field("handbrakeTorque", &VehicleController::handbrake_torque)
                                     .field("reverseBelowSpeed", &VehicleController::reverse_below_speed)
                                     .field("tractionControl", &VehicleController::traction_control)
                                     .field("antiLock", &VehicleController::anti_lock)
                                     .field("engineBraking", &VehicleController::engine_braking)
                                     .field("downforce", &VehicleController::downforce)
                                     .field("drag", &VehicleController::drag);
    return info;
}

}  // namespace splitrace::platform
