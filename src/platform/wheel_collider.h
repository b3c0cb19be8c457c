// A physics wheel: a suspended ray-cast wheel with a tyre, on its own scene object under a car's
// rigid body. Each physics step it casts a ray down the car's up axis from the top of the tyre at
// full bump (a radius above its object's position, where the suspension hangs from), pushes the
// body up with a spring and damper, and turns motor torque, brake torque and steering into tyre
// forces at the contact, limited by grip so that the car slides when pushed too hard.
// The wheels of every body in a world step together at the start of each physics step, before
// Bullet adds gravity and solves contacts, so a car at rest reads no speed.
// Owned by its scene object; joins the physics world from its first physics tick while enabled.
// Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <span>

#include "platform/component.h"
#include "platform/math.h"

class btRigidBody;

namespace splitrace::platform {

class Collider;
class RigidBody;
struct RayHit;

struct WheelHit {
    Vec3 point{0.0f};               // where the tyre touches, world
    Vec3 normal{0.0f};              // of the surface, world
    Collider* collider = nullptr;   // what the tyre stands on
    float force = 0.0f;             // suspension load, newtons
    float forward_slip = 0.0f;      // rim speed minus ground speed along the tyre, m/s (+: wheelspin)
    float sideways_slip = 0.0f;     // ground speed across the tyre, m/s (+: sliding to the right)
    float forward_force = 0.0f;     // the tyre's push along itself, newtons (+: driving forward)
    float sideways_force = 0.0f;    // the tyre's push across itself, newtons (+: to the right)
};

class WheelCollider : public Component {
public:
    WheelCollider();
    ~WheelCollider() override;

    // --- settings, read every step
    float radius = 0.34f;                // metres
    float mass = 20.0f;                  // kilograms; with the radius gives the wheel's inertia
    float suspension_distance = 0.25f;   // metres of travel below the wheel object's position
    float spring = 35000.0f;             // N/m
    float damper = 4000.0f;              // N·s/m
    float forward_grip = 1.0f;           // tyre friction coefficient along the tyre
    float sideways_grip = 1.0f;          // tyre friction coefficient across the tyre
    float cornering_stiffness = 12.0f;   // lateral force per radian of slip angle, per newton of load
    float slide_grip = 0.8f;             // share of the grip left once a tyre breaks away, 0 to 1
    float rolling_resistance = 0.015f;   // rolling drag per newton of load
    // A wheel in the air loses what rolling resistance takes from it on the road: bearing and pad
    // drag (N·m) and the air it churns (N·m per (rad/s)²), so it spins down when let go and a
    // torque can spin it up only so far.
    float free_drag = 5.0f;
    float free_drag_quadratic = 0.0025f;
    // Height above the contact at which tyre forces act, metres: higher leans the car less.
    float force_app_point_distance = 0.0f;

    // --- what drivers write
    float motor_torque = 0.0f;  // N·m about the axle, positive drives forward
    float brake_torque = 0.0f;  // N·m, 0 or more; stops the wheel turning either way
    float steer_angle = 0.0f;   // degrees about the car's up axis, positive to the right

    // --- what the wheel reports
    // Revolutions per minute, positive rolling forward.
    float rpm() const;
    // rad/s about the axle.
    float angular_velocity() const { return omega_; }
    void set_angular_velocity(float rad_per_s) { omega_ = rad_per_s; }
    bool is_grounded() const { return grounded_; }
    // The contact of the last physics step; empty while the wheel is in the air.
    std::optional<WheelHit> ground_hit() const;
    // Where the wheel model goes: the wheel centre at its suspension travel, turned by the car, the
    // steering and the spin.
    void world_pose(Vec3& position, Quat& rotation) const;

    // The body this wheel belongs to: the nearest rigid body at or above its object.
    RigidBody* attached_body() const;

    const TypeInfo& type_info() const override;

protected:
    void on_enable() override;
    void on_disable() override;
    void physics_tick() override;

public:
    // The wheels of one body step together at the start of each physics step: all of them find
    // the ground before any pushes, so no wheel reads another's suspension kick as tyre slip.
    struct WheelSet;
    // Every body's wheel set in one physics world, stepped as one.
    struct WheelSets;

private:
    friend struct WheelSet;
    friend struct WheelSets;
    struct Contact;
    struct Tyre;  // one wheel's tyre between the stages of working it out
    // What every wheel of a car reads of its body to aim: worked out once a step for all of them.
    struct CarPose {
        CarPose(const RigidBody& body, const btRigidBody& rb);
        Quat rotation_inverse;  // of the car's scene object
        Vec3 position;          // of the car's scene object
        Quat bullet_rotation;   // Bullet's of this step
        Vec3 com;               // Bullet's centre of mass of this step
    };
    void aim(Contact& contact, const CarPose& car) const;  // where this step's ray goes
    // Takes what the ray found: the suspension's load and the tyre's axes, or a wheel in the air.
    bool probe(Contact& contact, const std::optional<RayHit>& ray, float dt);
    // The tyre forces of a batch of grounded wheels, each on a body of its own that no other wheel
    // of the batch stands on, worked out stage by stage across the whole batch (see Tyre).
    static void apply_tyres(std::span<Tyre> tyres, float dt);
    void read_tyre(Tyre& tyre, float dt);
    float solve_tyre(const Tyre& tyre, float ground_limit);
    void share_grip(Tyre& tyre, float dt) const;
    void push_tyre(const Tyre& tyre, float dt);
    void spin_freely(float dt);
    float inertia() const;  // kg·m² about the axle
    void join_world();
    void leave_world();

    std::shared_ptr<WheelSet> set_;  // shared by the wheels of one body
    float omega_ = 0.0f;           // rad/s
    float spin_angle_ = 0.0f;      // radians, for the model
    float compression_ = 0.0f;     // metres of travel used, 0 (fully out) to suspension_distance
    float last_compression_ = 0.0f;
    bool grounded_ = false;
    WheelHit hit_;
};

}  // namespace splitrace::platform
