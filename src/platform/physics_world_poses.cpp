// The physics world's pose sync: the scene's poses pushed to Bullet before a step or a ray, the
// bodies' pulled back after a step, and a body whose physics left the numbers put back.
#include "platform/internal/physics_world_impl.h"

#include <utility>

#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

using namespace physics_detail;

void PhysicsWorld::Impl::push_poses() {
    for (auto& e : body_entries) {
        const SceneObject& o = e->body->object();
        const unsigned long version = o.pose_version();
        if (version == e->seen_version) continue;
        e->seen_version = version;
        btTransform t = pose_of(o);
        t.setOrigin(t * to_bt(e->body->center_of_mass * world_scale(o)));
        if (!finite(t)) {
            restore(*e);
            continue;
        }
        e->last_good = t;
        e->native->setWorldTransform(t);
        e->native->setInterpolationWorldTransform(t);
        world().updateSingleAabb(e->native.get());
    }
    for (auto& e : standalone) {
        const unsigned long version = e->collider->object().pose_version();
        if (version == e->seen_version) continue;
        e->seen_version = version;
        e->object->setWorldTransform(collider_transform(*e->collider));
        world().updateSingleAabb(e->object.get());
    }
}

// A force or tuning value out of all range (a cornering stiffness of -3.4e38) turns a body's
// velocity and pose into NaN, which every reader of the car's position then carries on: Bullet
// drops the body from the world, a waypoint search indexes nowhere. Such a body is put back at
// its last good pose, at rest, and the log says so once.
void PhysicsWorld::Impl::restore(BodyEntry& e) {
    btRigidBody& rb = *e.native;
    rb.clearForces();
    rb.setLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setWorldTransform(e.last_good);
    rb.setInterpolationWorldTransform(e.last_good);
    rb.setInterpolationLinearVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.setInterpolationAngularVelocity(btVector3(0.0f, 0.0f, 0.0f));
    rb.updateInertiaTensor();  // its world inertia was computed from the lost pose
    rb.forceActivationState(DISABLE_DEACTIVATION);  // Bullet disables a body whose box overflowed
    world().updateSingleAabb(&rb);
    SceneObject& o = e.body->object();
    const Quat rotation = glm::normalize(from_bt(e.last_good.getRotation()));
    o.set_pose(from_bt(e.last_good.getOrigin()) - rotation * (e.body->center_of_mass * world_scale(o)), rotation);
    e.seen_version = o.pose_version();
    if (!e.reported_lost_pose) {
        e.reported_lost_pose = true;
        scene.engine().log().write(o.path() + ": its physics left the numbers (a force or pose not finite); "
                                              "put back at its last pose, at rest");
    }
}

// Before the step: a force that is already not a number would reach Bullet's integration.
void PhysicsWorld::Impl::check_forces() {
    for (auto& e : body_entries)
        if (!e->body->is_kinematic && (!finite(e->native->getTotalForce()) || !finite(e->native->getTotalTorque()) ||
                                       !finite(e->native->getLinearVelocity()) ||
                                       !finite(e->native->getAngularVelocity()))) {
            restore(*e);
            e->held = true;
        }
}

void PhysicsWorld::Impl::pull_poses() {
    for (auto& e : body_entries) {
        if (e->body->is_kinematic) continue;
        SceneObject& o = e->body->object();
        const btTransform& t = e->native->getWorldTransform();
        // A body put back before the step stays put through it: gravity alone, step after step
        // while its forces stay broken, would sink it through the road.
        const bool held = std::exchange(e->held, false);
        if (held || !finite(t) || !finite(e->native->getLinearVelocity())) {
            restore(*e);
            continue;
        }
        e->last_good = t;
        const Quat rotation = glm::normalize(from_bt(t.getRotation()));
        const Vec3 position = from_bt(t.getOrigin()) - rotation * (e->body->center_of_mass * world_scale(o));
        o.set_pose(position, rotation);
        e->seen_version = o.pose_version();
    }
}

}  // namespace splitrace::platform
