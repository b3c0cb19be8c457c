// A rigid body: makes its scene object move under forces, gravity and contacts. Its shape is every
// enabled, non-trigger collider on the object and on children that have no body of their own. After
// each physics step the body's pose is written back to the object; moving the object (by game code)
// moves the body. Forces and torques added in a physics tick act during the next step only.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

class btRigidBody;

namespace splitrace::platform {

enum class ForceMode {
    Force,           // newtons, spread over the step
    Acceleration,    // m/s², whatever the mass
    Impulse,         // newton seconds, at once
    VelocityChange,  // m/s, at once, whatever the mass
};

class RigidBody : public Component {
public:
    // Settings: read when the body enters the world; the setters below change a body in the world.
    float mass = 1.0f;                  // kilograms
    Vec3 center_of_mass{0.0f};          // in the object's axes, metres from its origin
    float linear_damping = 0.0f;        // 0 to 1, fraction of velocity lost per second
    float angular_damping = 0.05f;      // 0 to 1
    bool use_gravity = true;
    bool is_kinematic = false;          // moved only by game code, pushes others

    void set_mass(float kilograms);
    void set_center_of_mass(Vec3 local);
    void set_kinematic(bool kinematic);

    Vec3 velocity() const;                 // m/s, world axes
    void set_velocity(Vec3 velocity);
    Vec3 angular_velocity() const;         // rad/s, world axes
    void set_angular_velocity(Vec3 angular_velocity);
    // rad/s² (world axes) that a torque of `torque` N·m (world axes) gives the body; zero outside
    // the world or for a kinematic body.
    Vec3 angular_acceleration(Vec3 torque) const;
    // The velocity of a point fixed to the body, given in world space.
    Vec3 point_velocity(Vec3 world_point) const;

    void add_force(Vec3 force, ForceMode mode = ForceMode::Force);            // world axes
    void add_relative_force(Vec3 force, ForceMode mode = ForceMode::Force);   // body axes
    void add_torque(Vec3 torque, ForceMode mode = ForceMode::Force);          // world axes, N·m
    void add_relative_torque(Vec3 torque, ForceMode mode = ForceMode::Force); // body axes

    bool in_world() const { return native_ != nullptr; }

    const TypeInfo& type_info() const override;
    ~RigidBody() override;

protected:
    void on_enable() override;
    void on_disable() override;

private:
    // Bullet stays behind the physics world and the wheels, the engine code that steps with it.
    friend class PhysicsWorld;
    friend class WheelCollider;
    btRigidBody* native() const { return native_; }
    btRigidBody* native_ = nullptr;
    // Held while the body is not in the world, given to it when it enters.
    Vec3 pending_velocity_{0.0f};
    Vec3 pending_angular_velocity_{0.0f};
};

}  // namespace splitrace::platform
