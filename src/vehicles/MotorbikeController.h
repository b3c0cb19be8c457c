// A motorbike on two physics wheels that keeps itself upright. One player's axes ("Horizontal" and
// "Vertical", or player 2's with `p2`) give throttle, brake and a steering wish; every physics tick a
// balance controller turns the wish, the lean across the direction of travel and the lean rate into
// a front steer angle, the rear wheel drives, both brake, a push helps below `highSpeed`, a torque
// rights the bike when nearly stopped, and a bike that fell, lies still on its side or is reset with
// R is stood back on its wheels, keeping its heading. With `canArtificialStoppie` braking moves the
// centre of mass forward until the rear wheel lifts. The wheel models, handlebars and rear mudguard
// follow the physics. A move given through the drive interface replaces the axes for one tick.
#pragma once

#include <array>

#include "platform/drive.h"
#include "platform/math.h"

namespace splitrace::platform {
class WheelCollider;
}

namespace splitrace::vehicles {

struct WheelData {
    platform::SceneObject* wheelTransform = nullptr;
    platform::WheelCollider* wheelCollider = nullptr;
    platform::Vec3 wheelStartPos{0.0f};  // the model's local position at start
    float rotation = 0.0f;               // degrees of spin, [0, 360)
};

struct MotorbikeInput {
    float steer = 0.0f;
    float acceleration = 0.0f;
    float brakeForward = 0.0f;
    float brakeBack = 0.0f;
};

class MotorbikeController : public platform::Drive {
public:
    bool p2 = false;
    platform::WheelCollider* WColForward = nullptr;
    platform::WheelCollider* WColBack = nullptr;
    platform::SceneObject* wheelF = nullptr;
    platform::SceneObject* wheelB = nullptr;
    platform::SceneObject* handles = nullptr;
    platform::SceneObject* RearMudGuard = nullptr;
    platform::Vec3 RearMudGuardSusOffset{0.0f};
    float preventGlitchAngle = 40.0f;  // degrees of roll that count as fallen
    bool canArtificialStoppie = false;
    float stoppieAmount = 0.3f;        // metres: the most the centre of mass moves forward
    float maxSteerAngle = 45.0f;       // degrees at full steering output
    float maxMotorTorque = 200.0f;     // N·m on the rear wheel at full throttle
    float ArtificialAcceleration = 1000.0f;  // newtons of push at full throttle below highSpeed
    float ArtificialBrake = 0.0f;      // keyboard brake: keeps 1 - ArtificialBrake / 10 of the speed
    float maxForwardBrake = 400.0f;    // N·m
    float maxBackBrake = 400.0f;       // N·m
    float wheelRadius = 0.7f;          // metres, to seat the wheel models on the ground
    float steerSensivity = 30.0f;      // weight of the rider's wish
    float controlAngle = 25.0f;        // weight of the lean; adjusted every tick
    float controlOmega = 30.0f;        // weight of the lean rate
    float lowSpeed = 8.0f;             // m/s: below it the steering fades out
    float highSpeed = 25.0f;           // m/s
    // km/h: the rear wheel's drive fades out over the last 5 km/h below it; 0 for no ceiling.
    float topSpeed = 0.0f;
    platform::Vec3 com{0.0f};          // centre of mass given to the body every tick, body axes
    float comy = 0.0f;                 // metres: the centre of mass height

    void move(float steering, float acceleration, float footbrake, float handbrake) override;
    float engine_rpm() const override; // the rear wheel's
    int current_gear() const override { return 1; }
    float full_lock() const override { return maxSteerAngle; }

    bool is_fallen() const { return fallen; }
    float measured_speed() const { return speedVal; }  // m/s
    float roll() const;   // degrees in (-180, 180], positive leaning left
    float pitch() const;  // degrees in (-180, 180], positive nose down

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;

private:
    void uprightCheck();
    void uprightForce(float dt);
    MotorbikeInput motoControl(MotorbikeInput input, float dt);
    void motoMove(const MotorbikeInput& input);
    void updateWheels(float dt);
    void steerHandles(float dt);
    void steerHelper(float h);
    void RearMudGuardSuspension();
    void CalcStoppie(float v, float dt);
    void reset();

    bool fallen = false;
    std::array<WheelData, 2> wheels{};
    platform::SceneObject* thisTransform = nullptr;
    platform::RigidBody* rb = nullptr;
    platform::Vec3 prevPos{0.0f};
    float prevAngle = 0.0f;
    float prevOmega = 0.0f;
    float speedVal = 0.0f;
    float prevSteer = 0.0f;
    float angularDrag = 0.0f;  // per second, as the body's angular drag: damps the spin after a reset
    long reset_frame_ = -1;    // the frame whose R press was answered
};

}  // namespace splitrace::vehicles
