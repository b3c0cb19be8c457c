// The physics world's bodies and topology: which collider belongs to which body, the Bullet
// objects built for static colliders, triggers and bodies, and rebuilt when that changes.
#include "platform/internal/physics_world_impl.h"

#include <algorithm>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>

#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "platform/scene_object.h"
#include "platform/static_mesh_shape.h"

namespace splitrace::platform {

using namespace physics_detail;

// --- ownership of colliders
RigidBody* PhysicsWorld::Impl::owning_body(const Collider& c) const {
    // The walk starts at the collider's own object and climbs through its parents, so the nearest
    // body wins. Only bodies that have joined the world count: one that has left is passed over,
    // and the collider goes to a body further up or to none.
    for (const SceneObject* o = &c.object(); o; o = o->parent())
        for (RigidBody* b : bodies)
            if (&b->object() == o) return b;
    return nullptr;
}

// A box, sphere or capsule, or a mesh's convex hull; static meshes are StaticMeshShapes.
std::unique_ptr<btCollisionShape> PhysicsWorld::Impl::make_shape(const Collider& c, Vec3 scale, std::vector<float>& vertex_store) {
    switch (c.shape) {
        case ColliderShape::Box:
            // Bullet takes half extents, so a side of 2 at scale 3 becomes 3. The floor keeps a
            // flat side from reaching zero thickness.
            return std::make_unique<btBoxShape>(to_bt(glm::max(c.size * scale * 0.5f, Vec3(0.001f))));
        case ColliderShape::Sphere:
            // A sphere cannot stretch, so the largest axis decides: radius 0.5 at scale (1, 2, 1)
            // becomes 1.
            return std::make_unique<btSphereShape>(std::max(c.radius * std::max({scale.x, scale.y, scale.z}), 0.001f));
        case ColliderShape::Capsule: {
            const float r = std::max(c.radius * std::max(scale.x, scale.z), 0.001f);
            // Bullet's capsule height runs between the centres of the two caps, so both radii come
            // off: height 2 with radius 0.5 leaves 1. A capsule shorter than its caps gets 0 and
            // acts as a sphere.
            const float h = std::max(c.height * scale.y - 2.0f * r, 0.0f);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ColliderShape::Mesh: {
            // With no mesh or not one whole triangle, a tiny box stands in, so the caller still
            // has a shape to hand to Bullet.
            if (!c.mesh || c.mesh->indices.size() < 3) return std::make_unique<btBoxShape>(btVector3(0.001f, 0.001f, 0.001f));
            vertex_store.clear();
            for (Vec3 v : c.mesh->vertices) {
                const Vec3 s = v * scale;
                vertex_store.insert(vertex_store.end(), {s.x, s.y, s.z});
            }
            // A moving mesh becomes its convex hull: Bullet has no dynamic concave meshes.
            return std::make_unique<btConvexHullShape>(vertex_store.data(), static_cast<int>(vertex_store.size() / 3),
                                                       static_cast<int>(3 * sizeof(float)));
        }
    }
    return nullptr;
}

btTransform PhysicsWorld::Impl::collider_transform(const Collider& c) const {
    const SceneObject& o = c.object();
    btTransform t = pose_of(o);
    // The centre is given in the object's own space, so it is scaled, then turned, before it moves
    // the origin. A centre of (0, 1, 0) at scale 2 on an unrotated object at height 5 ends at
    // height 7.
    const Vec3 offset = o.rotation() * (c.center * world_scale(o));
    t.setOrigin(t.getOrigin() + to_bt(offset));
    return t;
}

// --- standalone colliders
void PhysicsWorld::Impl::add_standalone(Collider& c, Kind kind) {
    auto e = std::make_unique<StandaloneEntry>();
    e->collider = &c;
    e->kind = kind;
    // Remembered so that resolve_topology can notice when a body above the trigger has come or
    // gone, and add it again with other flags and another mask.
    e->carried = kind == Kind::Trigger && owning_body(c) != nullptr;
    const Vec3 scale = world_scale(c.object());
    if (c.shape == ColliderShape::Mesh && c.mesh && c.mesh->indices.size() >= 3) {
        // Made ahead by the scene build, or by an earlier stay in the world, when it still fits.
        if (!c.mesh_shape_ || !c.mesh_shape_->fits(c.mesh.get(), scale))
            c.mesh_shape_ = std::make_shared<StaticMeshShape>(c.mesh, scale);
        e->mesh_shape = c.mesh_shape_;
    } else {
        e->shape = make_shape(c, scale, e->vertices);
    }
    if (kind == Kind::Trigger) {
        e->object = std::make_unique<btGhostObject>();
        // Without contact response the trigger pushes nothing, yet its overlaps still give the
        // manifolds that gather_pairs reads.
        e->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                     (e->carried ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                 : btCollisionObject::CF_STATIC_OBJECT));
    } else {
        e->object = std::make_unique<btCollisionObject>();
        e->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
    }
    // Bullet keeps only a bare pointer to the shape, so the shape must live as long as the object
    // does.
    e->object->setCollisionShape(e->mesh_shape ? &e->mesh_shape->shape() : e->shape.get());
    e->object->setFriction(c.friction);
    e->object->setRestitution(c.restitution);
    e->object->setWorldTransform(collider_transform(c));
    // The pointer and the kind below are how collider_of and side_of get from a Bullet object back
    // to its entry. The entry is held by unique_ptr, so its address stays good when the list
    // grows.
    e->object->setUserPointer(e.get());
    e->object->setUserIndex(static_cast<int>(kind));
    e->seen_version = c.object().pose_version();
    // What stands still sleeps; Bullet skips pairs where both sides sleep, so a carried trigger,
    // which must meet the static track, stays awake.
    e->object->setActivationState(e->carried ? DISABLE_DEACTIVATION : ISLAND_SLEEPING);
    if (kind == Kind::Trigger) {
        // A gate on its own sees only bodies, or every gate would pair with the road each step.
        const int mask = e->carried ? collision_group::Dynamic | collision_group::Static : collision_group::Dynamic;
        world().addCollisionObject(e->object.get(), collision_group::Trigger, mask);
    } else {
        // Bullet pairs two objects only if each one's mask holds the other's group. Static is left
        // out here, so static colliders never pair with each other, while Trigger lets a carried
        // trigger meet the track.
        world().addCollisionObject(e->object.get(), collision_group::Static,
                                 collision_group::Dynamic | collision_group::Trigger);
    }
    c.native_ = e->object.get();
    // This holds for a carried trigger too: it follows a body but is no part of its compound.
    c.attached_body_ = nullptr;
    standalone.push_back(std::move(e));
}

void PhysicsWorld::Impl::remove_standalone(Collider& c) {
    auto it = std::find_if(standalone.begin(), standalone.end(), [&](const auto& e) { return e->collider == &c; });
    if (it == standalone.end()) return;
    // The object must leave the Bullet world before the erase below frees it.
    world().removeCollisionObject((*it)->object.get());
    standalone.erase(it);
    c.native_ = nullptr;
}

// --- bodies
BodyEntry* PhysicsWorld::Impl::entry_of(const RigidBody& b) {
    for (auto& e : body_entries)
        if (e->body == &b) return e.get();
    // A body that has joined but not yet been through a sync has no entry.
    return nullptr;
}

void PhysicsWorld::Impl::build_body(RigidBody& body, const std::vector<Collider*>& members) {
    // The pending velocities serve a body with no entry; a rebuild takes the live ones from the
    // old Bullet body instead, so a moving car keeps its speed.
    Vec3 velocity = body.pending_velocity_;
    Vec3 angular = body.pending_angular_velocity_;
    if (BodyEntry* old = entry_of(body)) {
        velocity = from_bt(old->native->getLinearVelocity());
        angular = from_bt(old->native->getAngularVelocity());
        world().removeRigidBody(old->native.get());
        // This frees the old entry with its member list, so `members` must not refer to that list:
        // it is copied only further down.
        std::erase_if(body_entries, [&](const auto& e) { return e.get() == old; });
    }
    auto e = std::make_unique<BodyEntry>();
    e->body = &body;
    e->members = members;
    e->compound = std::make_unique<btCompoundShape>();
    const SceneObject& owner = body.object();
    const Vec3 owner_scale = world_scale(owner);
    const btTransform owner_pose = pose_of(owner);
    const btTransform to_owner = owner_pose.inverse();
    const btVector3 com = to_bt(body.center_of_mass * owner_scale);
    for (Collider* c : members) {
        e->vertex_store.emplace_back();
        auto shape = make_shape(*c, world_scale(c->object()), e->vertex_store.back());
        // Bullet puts a body's origin at its centre of mass, so each child is placed relative to
        // that point. With the centre of mass at (0, -0.5, 0), a collider at the owner's origin
        // sits at (0, 0.5, 0) in the compound.
        btTransform local = to_owner * collider_transform(*c);
        local.setOrigin(local.getOrigin() - com);
        // Children go in by member order, since collider_of uses a contact's child index as an
        // index into members.
        e->compound->addChildShape(local, shape.get());
        e->shapes.push_back(std::move(shape));
        c->native_ = nullptr;  // set below, once the body exists
    }
    if (members.empty()) {
        // A body with no collider still moves; give it a tiny sphere so Bullet has a shape.
        auto shape = std::make_unique<btSphereShape>(0.01f);
        e->compound->addChildShape(btTransform::getIdentity(), shape.get());
        e->shapes.push_back(std::move(shape));
    }
    const bool kinematic = body.is_kinematic;
    // Bullet reads mass 0 as immovable, so a dynamic body with no mass set is held just above it.
    const float mass = kinematic ? 0.0f : std::max(body.mass, 1e-4f);
    btVector3 inertia(0.0f, 0.0f, 0.0f);
    if (!kinematic) e->compound->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e->compound.get(), inertia);
    // A Bullet body has one friction and one restitution, so the first member speaks for the whole
    // compound.
    if (!members.empty()) {
        info.m_friction = members.front()->friction;
        info.m_restitution = members.front()->restitution;
    }
    e->native = std::make_unique<btRigidBody>(info);
    btRigidBody& rb = *e->native;
    btTransform start = owner_pose;
    // The start is the centre of mass in the world; pull_poses takes the same offset off again
    // when it writes the object's pose.
    start.setOrigin(owner_pose * com);
    rb.setWorldTransform(start);
    if (finite(start)) e->last_good = start;
    rb.setDamping(body.linear_damping, body.angular_damping);
    rb.setActivationState(DISABLE_DEACTIVATION);
    rb.setUserPointer(e.get());
    rb.setUserIndex(static_cast<int>(Kind::Body));
    if (kinematic) rb.setCollisionFlags(rb.getCollisionFlags() | btCollisionObject::CF_KINEMATIC_OBJECT);
    // Fast cars must not tunnel through thin barriers or gates between steps.
    rb.setCcdMotionThreshold(0.5f);
    // The sweep uses this small sphere in place of the real shape, and only when a step moves the
    // body more than the 0.5 threshold: at 0.02 s a step, above 25 m/s.
    rb.setCcdSweptSphereRadius(0.2f);
    world().addRigidBody(&rb, collision_group::Dynamic,
                       collision_group::Static | collision_group::Dynamic | collision_group::Trigger);
    // This has to follow addRigidBody, which gives the body the world's gravity. The zero undoes
    // that, and the flag keeps a later set_gravity from bringing it back.
    if (!body.use_gravity) {
        rb.setFlags(rb.getFlags() | BT_DISABLE_WORLD_GRAVITY);
        rb.setGravity(btVector3(0.0f, 0.0f, 0.0f));
    }
    if (!kinematic) {
        rb.setLinearVelocity(to_bt(velocity));
        rb.setAngularVelocity(to_bt(angular));
    }
    e->seen_version = owner.pose_version();
    body.native_ = &rb;
    for (Collider* c : members) {
        c->native_ = &rb;
        c->attached_body_ = &body;
    }
    body_entries.push_back(std::move(e));
}

void PhysicsWorld::Impl::remove_body_entry(RigidBody& body) {
    BodyEntry* e = entry_of(body);
    if (!e) return;
    // Kept for the next stay in the world: build_body starts from these when the body has no
    // entry.
    body.pending_velocity_ = from_bt(e->native->getLinearVelocity());
    body.pending_angular_velocity_ = from_bt(e->native->getAngularVelocity());
    world().removeRigidBody(e->native.get());
    for (Collider* c : e->members) {
        c->native_ = nullptr;
        c->attached_body_ = nullptr;
    }
    body.native_ = nullptr;
    std::erase_if(body_entries, [&](const auto& x) { return x.get() == e; });
}

// Works out which collider belongs to which body and rebuilds what changed.
void PhysicsWorld::Impl::resolve_topology() {
    topology_dirty = false;
    // Kept between calls with its lists' room: a gate switched off mid-race allocates nothing.
    auto& wanted = wanted_members;
    wanted.resize(bodies.size());
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        wanted[i].first = bodies[i];
        wanted[i].second.clear();
    }
    for (Collider* c : colliders) {
        const bool trigger = c->is_trigger;
        // A trigger gets no owner here even below a body, so it stays a standalone object and
        // never joins a compound.
        RigidBody* owner = trigger ? nullptr : owning_body(*c);
        if (owner) {
            for (auto& [b, members] : wanted)
                if (b == owner) members.push_back(c);
            if (auto it = std::find_if(standalone.begin(), standalone.end(), [&](const auto& e) { return e->collider == c; });
                it != standalone.end()) {
                // The collider is about to become a compound child, and its standalone object
                // would otherwise remain as a second copy. Its native pointer is set again by
                // build_body, which runs because the member list has changed.
                world().removeCollisionObject((*it)->object.get());
                standalone.erase(it);
            }
        } else {
            auto it = std::find_if(standalone.begin(), standalone.end(), [&](const auto& e) { return e->collider == c; });
            // A trigger whose body came or went changes what it sees: add it again.
            if (it != standalone.end() && trigger && (*it)->carried != (owning_body(*c) != nullptr)) {
                world().removeCollisionObject((*it)->object.get());
                standalone.erase(it);
                it = standalone.end();
            }
            if (it == standalone.end()) add_standalone(*c, trigger ? Kind::Trigger : Kind::Static);
        }
    }
    for (auto& [b, members] : wanted) {
        BodyEntry* e = entry_of(*b);
        const bool requested = std::find(rebuild_requests.begin(), rebuild_requests.end(), b) != rebuild_requests.end();
        // Lists compare in order, and both follow the order in which colliders joined. A collider
        // that left was already struck from the entry's members, so the lists can match while its
        // child remains; the request forces that rebuild.
        if (!e || e->members != members || requested) build_body(*b, members);
    }
    // Cleared only after the loop has read it. A body listed twice is still built once, as the
    // loop visits each body a single time.
    rebuild_requests.clear();
}

}  // namespace splitrace::platform
