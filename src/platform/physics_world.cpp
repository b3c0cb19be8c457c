// The physics world itself: Bullet's world made on first use, the colliders and bodies that join
// and leave, and the step. Bodies and topology, poses, events and rays each have a file of their
// own beside this one.
#include "platform/physics_world.h"

#include <algorithm>

#include "platform/internal/bullet_heap.h"
#include "platform/collider.h"
#include "platform/internal/physics_world_impl.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/static_mesh_shape.h"

namespace splitrace::platform {

using namespace physics_detail;

PhysicsWorld::Impl::Impl(Scene& s) : scene(s) {
    install_bullet_heap();
    // Room for what a race meets at once, so a new high of touching pairs mid-race seldom grows them.
    for (auto* list : {&scratch.triggers, &scratch.entered, &scratch.exited, &trigger_pairs}) list->reserve(32);
    for (auto* list : {&scratch.contacts, &contact_pairs}) list->reserve(32);
    scratch.fresh.reserve(32);
}

PhysicsWorld::Impl::~Impl() {
    if (!bullet) return;
    for (auto& e : standalone) bullet->world.removeCollisionObject(e->object.get());
    for (auto& e : body_entries) bullet->world.removeRigidBody(e->native.get());
}

btDiscreteDynamicsWorld& PhysicsWorld::Impl::world() {
    if (!bullet) {
        bullet = std::make_unique<BulletWorld>(pool_size());
        bullet->world.setGravity(gravity);
    }
    return bullet->world;
}

// Room for the pairs that touch at once, a few per body of the scene, switched-off cars
// included: a two-car race holds at most 9 manifolds and 15 pair algorithms at a time, 24 cars
// together 29 and 56.
int PhysicsWorld::Impl::pool_size() const {
    std::size_t body_count = 0;
    scene.for_each_object([&body_count](SceneObject& o) { body_count += o.get<RigidBody>() != nullptr; });
    return static_cast<int>(std::clamp<std::size_t>(4 * body_count, 64, 4096));
}

PhysicsWorld::PhysicsWorld(Scene& scene) : impl_(std::make_unique<Impl>(scene)) {}
PhysicsWorld::~PhysicsWorld() = default;

void PhysicsWorld::set_gravity(Vec3 gravity) {
    impl_->gravity = to_bt(gravity);
    if (impl_->bullet) impl_->bullet->world.setGravity(impl_->gravity);
}
Vec3 PhysicsWorld::gravity() const { return from_bt(impl_->gravity); }

void PhysicsWorld::sync() {
    const bool topology = impl_->topology_dirty || !impl_->rebuild_requests.empty();
    const unsigned long clock = impl_->scene.pose_clock();
    if (!topology && clock == impl_->synced_pose_clock) return;
    ++impl_->broadphase_epoch;
    if (topology) impl_->resolve_topology();
    impl_->push_poses();
    impl_->synced_pose_clock = clock;
}

void PhysicsWorld::add_stepper(PhysicsStepper& stepper) { impl_->steppers.push_back(&stepper); }

void PhysicsWorld::remove_stepper(PhysicsStepper& stepper) { std::erase(impl_->steppers, &stepper); }

const std::vector<PhysicsStepper*>& PhysicsWorld::steppers() const { return impl_->steppers; }

void PhysicsWorld::step(float seconds) {
    sync();
    for (PhysicsStepper* stepper : impl_->steppers) stepper->pre_step(seconds);
    // Nothing has ever joined: there is nothing to step.
    if (!impl_->bullet) return;
    ++impl_->broadphase_epoch;
    impl_->check_forces();
    impl_->bullet->world.stepSimulation(seconds, 0, seconds);
    impl_->bullet->world.clearForces();
    impl_->pull_poses();
    impl_->gather_and_deliver();
}

std::size_t PhysicsWorld::body_count() const { return impl_->bodies.size(); }

void PhysicsWorld::add(Collider& collider) {
    if (std::find(impl_->colliders.begin(), impl_->colliders.end(), &collider) != impl_->colliders.end()) return;
    impl_->colliders.push_back(&collider);
    collider.in_world_ = true;
    impl_->topology_dirty = true;
}

void PhysicsWorld::remove(Collider& collider) {
    auto& list = impl_->colliders;
    auto it = std::find(list.begin(), list.end(), &collider);
    if (it == list.end()) return;
    ++impl_->broadphase_epoch;
    list.erase(it);
    collider.in_world_ = false;
    impl_->remove_standalone(collider);
    if (RigidBody* body = collider.attached_body_) {
        if (BodyEntry* e = impl_->entry_of(*body)) std::erase(e->members, &collider);
        collider.attached_body_ = nullptr;
        collider.native_ = nullptr;
        // Its compound child is still there until the rebuild; the members list no longer is.
        impl_->rebuild_requests.push_back(body);
    }
    // A collider that leaves ends its pairs without events.
    std::erase_if(impl_->trigger_pairs, [&](const Impl::TriggerPair& p) { return p.trigger == &collider || p.other == &collider; });
    std::erase_if(impl_->contact_pairs, [&](const Impl::ContactPair& p) { return p.a == &collider || p.b == &collider; });
    impl_->topology_dirty = true;
}

void PhysicsWorld::add(RigidBody& body) {
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) != impl_->bodies.end()) return;
    impl_->bodies.push_back(&body);
    impl_->topology_dirty = true;
}

void PhysicsWorld::remove(RigidBody& body) {
    auto& list = impl_->bodies;
    auto it = std::find(list.begin(), list.end(), &body);
    if (it == list.end()) return;
    ++impl_->broadphase_epoch;
    list.erase(it);
    std::erase_if(impl_->contact_pairs, [&](const Impl::ContactPair& p) { return p.a == &body || p.b == &body; });
    if (BodyEntry* e = impl_->entry_of(body)) {
        for (Collider* c : e->members)
            std::erase_if(impl_->trigger_pairs, [&](const Impl::TriggerPair& p) { return p.other == c; });
    }
    impl_->remove_body_entry(body);
    std::erase(impl_->rebuild_requests, &body);
    impl_->topology_dirty = true;
}

void PhysicsWorld::hierarchy_changed() { impl_->topology_dirty = true; }

void PhysicsWorld::rebuild(RigidBody& body) {
    if (std::find(impl_->bodies.begin(), impl_->bodies.end(), &body) == impl_->bodies.end()) return;
    impl_->rebuild_requests.push_back(&body);
}

}  // namespace splitrace::platform

