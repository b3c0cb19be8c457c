/*
 * Forwards physics calls to a Bullet body that the component has only while it is in the physics
 * world. Enabling adds it to the scene's PhysicsWorld, disabling removes it, and native_ tells the
 * two states apart. With native_ set, calls reach Bullet; without it, velocities go to the pending
 * fields and forces and torques are dropped. Settings stay in plain fields, and a setter used in
 * the world has PhysicsWorld rebuild the body from them.
 */
#include "platform/rigid_body.h"

#include <btBulletDynamicsCommon.h>

#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

namespace {
btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
}  // namespace

void RigidBody::on_enable() { scene().physics().add(*this); }
void RigidBody::on_disable() { scene().physics().remove(*this); }

RigidBody::~RigidBody() {
    // A component freed while its body is still in the world must take it out here, so the scene
    // and its physics world have to be alive at this point.
    if (native_) scene().physics().remove(*this);
}

// The field is written before the rebuild, which is handed only the component and so has to find
// the new value there.
void RigidBody::set_mass(float kilograms) {
    mass = kilograms;
    if (native_) scene().physics().rebuild(*this);
}

void RigidBody::set_center_of_mass(Vec3 local) {
    center_of_mass = local;
    if (native_) scene().physics().rebuild(*this);
}

void RigidBody::set_kinematic(bool kinematic) {
    is_kinematic = kinematic;
    if (native_) scene().physics().rebuild(*this);
}

Vec3 RigidBody::angular_acceleration(Vec3 torque) const {
    if (!native_ || is_kinematic) return Vec3(0.0f);
    // World inverse inertia times torque: with 0.002 about a principal axis, 500 N·m gives 1
    // rad/s².
    return from_bt(native_->getInvInertiaTensorWorld() * to_bt(torque));
}

Vec3 RigidBody::velocity() const { return native_ ? from_bt(native_->getLinearVelocity()) : pending_velocity_; }

void RigidBody::set_velocity(Vec3 v) {
    if (native_) native_->setLinearVelocity(to_bt(v));
    else pending_velocity_ = v;
}

Vec3 RigidBody::angular_velocity() const {
    return native_ ? from_bt(native_->getAngularVelocity()) : pending_angular_velocity_;
}

void RigidBody::set_angular_velocity(Vec3 w) {
    if (native_) native_->setAngularVelocity(to_bt(w));
    else pending_angular_velocity_ = w;
}

Vec3 RigidBody::point_velocity(Vec3 world_point) const {
    if (!native_) return pending_velocity_;
    // Bullet wants the offset from the centre of mass in world axes and returns v + ω × r: a spin
    // of (0, 2, 0) at offset (1, 0, 0) adds (0, 0, -2).
    return from_bt(native_->getVelocityInLocalPoint(to_bt(world_point) - native_->getCenterOfMassPosition()));
}

void RigidBody::add_force(Vec3 force, ForceMode mode) {
    if (!native_ || is_kinematic) return;
    const btVector3 f = to_bt(force);
    switch (mode) {
        case ForceMode::Force: native_->applyCentralForce(f); break;
        // Bullet divides a force by the mass, so multiplying by the mass first cancels that: 3
        // m/s² on 1200 kg is applied as 3600 N.
        case ForceMode::Acceleration: native_->applyCentralForce(f * (1.0f / native_->getInvMass())); break;
        case ForceMode::Impulse: native_->applyCentralImpulse(f); break;
        case ForceMode::VelocityChange: native_->setLinearVelocity(native_->getLinearVelocity() + f); break;
    }
}

void RigidBody::add_relative_force(Vec3 force, ForceMode mode) { add_force(object().rotation() * force, mode); }

// For torques the modes take N·m, rad/s², N·m·s and rad/s, in the order of the enum.
void RigidBody::add_torque(Vec3 torque, ForceMode mode) {
    if (!native_ || is_kinematic) return;
    const btVector3 t = to_bt(torque);
    switch (mode) {
        case ForceMode::Force: native_->applyTorque(t); break;
        case ForceMode::Acceleration: {
            // I·α in world axes: invert the body's world inverse inertia.
            const btMatrix3x3 inertia = native_->getInvInertiaTensorWorld().inverse();
            native_->applyTorque(inertia * t);
            break;
        }
        case ForceMode::Impulse: native_->applyTorqueImpulse(t); break;
        case ForceMode::VelocityChange: native_->setAngularVelocity(native_->getAngularVelocity() + t); break;
    }
}

void RigidBody::add_relative_torque(Vec3 torque, ForceMode mode) { add_torque(object().rotation() * torque, mode); }

const TypeInfo& RigidBody::type_info() const {
    static const TypeInfo info = describe<RigidBody>("Rigidbody")
                                     .field("mass", &RigidBody::mass)
                                     .field("linearDamping", &RigidBody::linear_damping)
                                     .field("angularDamping", &RigidBody::angular_damping)
                                     .field("useGravity", &RigidBody::use_gravity)
                                     .field("isKinematic", &RigidBody::is_kinematic);
    return info;
}

}  // namespace splitrace::platform
