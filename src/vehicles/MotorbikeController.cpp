/*
 * Balances and drives a two-wheeled body once per physics tick. The tick judges the roll and
 * rights a nearly stopped bike, turns the input into throttle, brakes and a balancing steer angle,
 * poses the models, and last stands up a bike that is down. motoControl measures speedVal midway,
 * so the righting step before it works with the last tick's speed and the later steps with the
 * current one.
 */
#include "vehicles/MotorbikeController.h"

#include <algorithm>
#include <cmath>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/input.h"
#include "platform/log.h"
#include "platform/raw_input.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/wheel_collider.h"

namespace splitrace::vehicles {

using platform::Vec3;

namespace {

constexpr float upright_gain = 150000.0f;  // N·m per degree of roll, times the turn still to go
constexpr float max_upright_spin = 7.0f;   // rad/s
constexpr float steer_rate = 10.0f;        // steering output per second, at most
constexpr float helper_torque = 5.0f;      // rad/s² against a lean beyond 40 degrees
constexpr float model_follow = 10.0f;      // per second: how fast wheel models and bars follow

// (-180, 180] from [0, 360).
float signed_degrees(float degrees) { return degrees > 180.0f ? degrees - 360.0f : degrees; }

// The y component of a rotation as stored, eased towards a steer angle in degrees, as the models
// have always been posed: they show a fraction of the steering, not all of it.
float eased_yaw(const platform::Quat& local, float steer_angle, float dt) {
    // local.y is a quaternion component within ±1, while steer_angle is in degrees. With dt 0.02
    // the blend is 0.2, so a 45 degree steer gives about 9 degrees and stays there.
    return platform::lerp(local.y, steer_angle, model_follow * dt);
}

}  // namespace

void MotorbikeController::move(float steering, float acceleration, float footbrake, float handbrake) {
    keep_move(steering, acceleration, footbrake, handbrake);
}

float MotorbikeController::roll() const { return signed_degrees(object().euler_angles().z); }
float MotorbikeController::pitch() const { return signed_degrees(object().euler_angles().x); }

float MotorbikeController::engine_rpm() const { return WColBack ? WColBack->rpm() : 0.0f; }

void MotorbikeController::start() {
    wheels[0] = WheelData{wheelF, WColForward, wheelF ? wheelF->local_position() : Vec3(0.0f), 0.0f};
    wheels[1] = WheelData{wheelB, WColBack, wheelB ? wheelB->local_position() : Vec3(0.0f), 0.0f};
    thisTransform = &object();
    rb = object().get<platform::RigidBody>();
    // From where the bike stands: from the origin, the first tick would measure a huge speed.
    prevPos = object().position();
}

void MotorbikeController::physics_tick() {
    if (!rb) return;
    const float dt = delta_time();
    // A zero step would divide by zero in motoControl's speed and lean rate.
    if (dt <= 0.0f) return;
    uprightCheck();
    if (!fallen) uprightForce(dt);

    float v = 0.0f, h = 0.0f;
    if (const auto m = take_move()) {
        // Throttle wins when positive; otherwise only a negative footbrake counts. CarUserControl
        // passes its vertical axis as both, so -0.6 arrives twice and gives v = -0.6.
        v = m->acceleration > 0.0f ? m->acceleration : std::min(m->footbrake, 0.0f);
        h = m->steering;
    } else {
        v = input().axis(p2 ? "Vertical1" : "Vertical");
        h = input().axis(p2 ? "Horizontal1" : "Horizontal");
    }
    // The wish goes in negated, so the wheel first turns against it, as a rider countersteers to
    // lean into a turn. At v = -1 the default brakes give 200 N·m in front and 120 behind, while
    // the rear motor torque turns negative too.
    MotorbikeInput in{-h, v, v < 0.0f ? 0.5f : 0.0f, v < 0.0f ? 0.3f : 0.0f};
    if (v == 0.0f) {
        // A released throttle brakes the front wheel fully.
        in.brakeForward = 1.0f;
        in.acceleration = 0.0f;
    }
    motoMove(motoControl(in, dt));

    updateWheels(dt);
    steerHandles(dt);
    steerHelper(h);
    RearMudGuardSuspension();
    if (canArtificialStoppie) CalcStoppie(v, dt);

    // up().y below 0.2 means tilted by more than about 78 degrees in any direction, so a bike
    // standing on its nose is caught even if its roll passes uprightCheck.
    const bool lying_still = speedVal < 0.01f && object().up().y < 0.2f && std::abs(prevOmega) < 0.001f;
    const long frame = clock().frame_count();
    // A frame can hold several physics ticks; the stored frame number lets one press reset the
    // bike once. The key is the same for both players.
    const bool r_pressed = engine().raw_input().key_pressed(platform::Key::R) && reset_frame_ != frame;
    if (r_pressed) reset_frame_ = frame;
    if (lying_still || r_pressed || fallen) reset();

    // Must follow motoMove, which has just set this brake to 0 for v = 0.
    if (speedVal < 0.02f && v == 0.0f && WColBack) WColBack->brake_torque = 0.01f;
}

void MotorbikeController::uprightCheck() {
    if (std::abs(roll()) <= preventGlitchAngle) return;
    fallen = true;
    log().write("Crashed & Reseted");
}

void MotorbikeController::uprightForce(float dt) {
    // The body's angular drag, as a per-second rate: a reset sets it to 100 and it fades within a
    // second, so the bike's spin is damped hard just after it is stood up.
    angularDrag = std::clamp(angularDrag + dt * -100.0f, 0.0f, 100.0f);
    // Dividing, unlike subtracting, can never turn the spin round. On the first 0.02 s tick after
    // a reset the rate is 98, so the spin is divided by 2.96.
    if (angularDrag > 0.0f) rb->set_angular_velocity(rb->angular_velocity() / (1.0f + dt * angularDrag));
    com.y = comy;
    if (speedVal < 1.0f) {
        const platform::Quat q = glm::rotation(glm::normalize(object().up()), platform::world_up);
        const Vec3 torque = Vec3(q.x, q.y, q.z) * std::abs(roll()) * upright_gain;
        // The gain was tuned on an engine that caps a body's spin at 7 rad/s; uncapped it flips a
        // leaning bike right over in one step. So the torque is applied as the spin it gives, held
        // to that cap and to what brings the bike upright within one step, never past it.
        const float tilt = glm::angle(q);  // radians still to turn
        if (tilt > 1e-4f) {
            const Vec3 axis = glm::axis(q);
            const Vec3 spin = rb->angular_velocity();
            const float along = glm::dot(spin, axis);
            const float added = glm::dot(rb->angular_acceleration(torque) * dt, axis);
            // A tilt of 0.1 rad with dt 0.02 allows 5 rad/s; 0.5 rad would allow 25 and is held to
            // 7. Spin about other axes is kept.
            const float most = std::min(max_upright_spin, tilt / dt);
            rb->set_angular_velocity(spin + axis * (std::clamp(along + added, -most, most) - along));
        }
    }
    if (rb->center_of_mass != com) rb->set_center_of_mass(com);
}

MotorbikeInput MotorbikeController::motoControl(MotorbikeInput input, float dt) {
    const Vec3 position = object().position();
    const Vec3 velocity = (position - prevPos) / dt;
    prevPos = position;
    speedVal = glm::length(velocity);

    // The lean measured across the direction of travel: negative leaning left while going forward.
    const Vec3 direction = speedVal < 0.00001f ? Vec3(0.0f) : velocity / speedVal;
    // A sine, not an angle: leaning 30 degrees to the right of travel gives 0.5. At rest there is
    // no direction and it is 0.
    float angle = glm::dot(direction, glm::cross(object().up(), platform::world_up));
    float omega = (angle - prevAngle) / dt;
    prevAngle = angle;
    prevOmega = omega;

    if (speedVal < lowSpeed) {
        // At 4 m/s with lowSpeed 8, t is 0.5: the lean counts 1.5 times, the wish and lean rate a
        // quarter, and a scaled lean of 0.15 adds 0.225 of throttle.
        const float t = speedVal / lowSpeed;
        angle *= 2.0f - t;
        input.steer *= t * t;
        omega *= t * t;
        input.acceleration += (1.0f - t) * 3.0f * std::abs(angle);
    }
    // Opposite signs mean the bike is already coming upright; at 50 m/s with highSpeed 25 the lean
    // rate then counts double and damps the return.
    if (omega * angle < 0.0f && speedVal > highSpeed) omega *= speedVal / highSpeed;

    // The wish fades with lean: 0.425 of it is left at 30 degrees, none near 41, and beyond that
    // it changes sign.
    const float s = input.steer * (1.0f - 2.3f * angle * angle);
    const float target = (s * steerSensivity + angle * controlAngle + omega * controlOmega) / (speedVal * speedVal + 1.0f);
    // Upright at 10 m/s, a wish of -1 aims at -30 / 101, about -0.3, but one 0.02 s tick moves the
    // output by 0.2 at most. The limit to ±1 comes later, in motoMove.
    input.steer = std::clamp(target, prevSteer - steer_rate * dt, prevSteer + steer_rate * dt);
    prevSteer = input.steer;
    return input;
}

void MotorbikeController::motoMove(const MotorbikeInput& input) {
    if (WColForward) {
        // At 1 m/s or less the output is taken as degrees and held to the speed's number, so at
        // 0.5 m/s the wheel turns half a degree at most.
        WColForward->steer_angle = speedVal > 1.0f ? std::clamp(input.steer, -1.0f, 1.0f) * maxSteerAngle
                                                   : std::clamp(input.steer, -speedVal, speedVal);
        WColForward->brake_torque = input.brakeForward * maxForwardBrake;
    }
    if (WColBack) {
        WColBack->brake_torque = input.brakeBack * maxBackBrake;
        // The engine's ceiling, as a car's limiter: it gives nothing forward above the top speed.
        float limit = 1.0f;
        // With topSpeed 100, 97.5 km/h leaves half the torque. Reverse torque is not limited.
        if (topSpeed > 0.0f && input.acceleration > 0.0f)
            limit = std::clamp((topSpeed - speedVal * 3.6f) / 5.0f, 0.0f, 1.0f);
        WColBack->motor_torque = input.acceleration * maxMotorTorque * limit;
    }
    if (speedVal < highSpeed) rb->add_force(object().forward() * (ArtificialAcceleration * input.acceleration));
    // The keyboard's brake (either player's), not the on-screen controls.
    if (engine().raw_input().axis("Vertical") < 0.0f) {
        const float keep = 1.0f - ArtificialBrake / 10.0f;
        const Vec3 vel = rb->velocity();
        rb->set_velocity(Vec3(vel.x * keep, vel.y, vel.z * keep));
    }
}

void MotorbikeController::updateWheels(float dt) {
    for (WheelData& w : wheels) {
        if (!w.wheelCollider) continue;
        if (w.wheelTransform) {
            if (const auto hit = w.wheelCollider->ground_hit()) {
                // How far the model's centre stands above wheelRadius over the contact point: 0.75
                // m with radius 0.7 lowers it by 0.05. In the air it keeps its last height.
                const float d = glm::dot(w.wheelTransform->position() - hit->point, object().up()) - wheelRadius;
                Vec3 local = w.wheelTransform->local_position();
                local.y -= d;
                w.wheelTransform->set_local_position(local);
            }
        }
        // One rpm is 6 degrees per second, so 500 rpm turns 60 degrees in 0.02 s. fmod keeps the
        // sign, hence the added 360 when rolling backwards.
        w.rotation = std::fmod(w.rotation + dt * w.wheelCollider->rpm() * 360.0f / 60.0f, 360.0f);
        if (w.rotation < 0.0f) w.rotation += 360.0f;
        if (w.wheelTransform) {
            const float yaw = eased_yaw(w.wheelTransform->local_rotation(), w.wheelCollider->steer_angle, dt);
            w.wheelTransform->set_local_euler_angles(Vec3(w.rotation, yaw, 0.0f));
        }
    }
}

void MotorbikeController::steerHandles(float dt) {
    if (!handles || !WColForward) return;
    const float yaw = eased_yaw(handles->local_rotation(), WColForward->steer_angle, dt);
    handles->set_local_euler_angles(Vec3(0.0f, yaw, 0.0f));
}

void MotorbikeController::steerHelper(float h) {
    // Clamped before the steps below, so the default 25 becomes 45 on the first tick, and the
    // weight motoControl reads on later ticks lies between 44 and 63.
    controlAngle = std::clamp(controlAngle, 45.0f, 60.0f);
    controlAngle += engine().raw_input().any_held() ? -1.0f : 1.0f;
    const float r = roll();
    // Helps only when the rider steers away from the lean; the acceleration mode makes the push
    // independent of the bike's mass.
    if (r > 40.0f && h > 0.0f) rb->add_torque(-object().forward() * helper_torque, platform::ForceMode::Acceleration);
    else if (r < -40.0f && h < 0.0f) rb->add_torque(object().forward() * helper_torque, platform::ForceMode::Acceleration);
    if (r > 47.0f || r < -47.0f) controlAngle += 2.0f;
}

void MotorbikeController::RearMudGuardSuspension() {
    if (!RearMudGuard || !WColBack || !wheelB || !WColBack->is_grounded()) return;
    // The line from the rear wheel to the bike's origin shifts as the suspension moves the wheel
    // model, and the guard turns with it.
    const Vec3 along = object().position() - wheelB->position() - RearMudGuardSusOffset;
    RearMudGuard->set_rotation(platform::look_rotation(along, object().forward()));
}

void MotorbikeController::CalcStoppie(float v, float dt) {
    // Braking at 10 m/s adds 0.04 m per 0.02 s tick; letting go takes off 2 m, which the check
    // below turns into 0. uprightForce hands the result to the body next tick.
    com.z += v < 0.0f ? speedVal * dt / 5.0f : dt * -100.0f;
    const float p = pitch();
    // At 10 m/s a nose-down pitch over 15 degrees ends the shift; past 50 the centre of mass goes
    // behind the bike instead, 6 m at 60 degrees, to bring the tail down.
    if (com.z < 0.0f || p > speedVal + 5.0f) {
        com.z = 0.0f;
        if (p > 50.0f) com.z = p / -10.0f;
    } else if (com.z > stoppieAmount) {
        com.z = stoppieAmount;
    }
}

void MotorbikeController::reset() {
    Vec3 position = object().position();
    position.y += 0.1f;
    const float heading = object().euler_angles().y;
    object().set_pose(position, platform::euler_degrees(0.0f, heading, 0.0f));
    // Leftover spin is not cleared here; uprightForce damps it over the next second.
    angularDrag = 100.0f;
    fallen = false;
}

const platform::TypeInfo& MotorbikeController::type_info() const {
    static const platform::TypeInfo info = platform::describe<MotorbikeController>("MotorbikeController")
                                               .field("p2", &MotorbikeController::p2)
                                               .field("WColForward", &MotorbikeController::WColForward)
                                               .field("WColBack", &MotorbikeController::WColBack)
                                               .field("wheelF", &MotorbikeController::wheelF)
                                               .field("wheelB", &MotorbikeController::wheelB)
                                               .field("handles", &MotorbikeController::handles)
                                               .field("RearMudGuard", &MotorbikeController::RearMudGuard)
                                               .field("preventGlitchAngle", &MotorbikeController::preventGlitchAngle)
                                               .field("canArtificialStoppie", &MotorbikeController::canArtificialStoppie)
                                               .field("stoppieAmount", &MotorbikeController::stoppieAmount)
                                               .field("fallen", &MotorbikeController::fallen)
                                               .field("maxSteerAngle", &MotorbikeController::maxSteerAngle)
                                               .field("maxMotorTorque", &MotorbikeController::maxMotorTorque)
                                               .field("ArtificialAcceleration", &MotorbikeController::ArtificialAcceleration)
                                               .field("ArtificialBrake", &MotorbikeController::ArtificialBrake)
                                               .field("maxForwardBrake", &MotorbikeController::maxForwardBrake)
                                               .field("maxBackBrake", &MotorbikeController::maxBackBrake)
                                               .field("wheelRadius", &MotorbikeController::wheelRadius)
                                               .field("steerSensivity", &MotorbikeController::steerSensivity)
                                               .field("controlAngle", &MotorbikeController::controlAngle)
                                               .field("controlOmega", &MotorbikeController::controlOmega)
                                               .field("lowSpeed", &MotorbikeController::lowSpeed)
                                               .field("highSpeed", &MotorbikeController::highSpeed)
                                               .field("topSpeed", &MotorbikeController::topSpeed)
                                               .field("comy", &MotorbikeController::comy)
                                               .field("speedVal", &MotorbikeController::speedVal);
    return info;
}

}  // namespace splitrace::vehicles
