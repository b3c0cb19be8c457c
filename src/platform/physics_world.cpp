#include "platform/physics_world.h"

#include <algorithm>
#include <cmath>
#include <array>
#include <functional>
#include <span>
#include <utility>
#include <btBulletDynamicsCommon.h>
#include <BulletCollision/CollisionDispatch/btGhostObject.h>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>
#include <BulletCollision/NarrowPhaseCollision/btRaycastCallback.h>

#include "platform/internal/bullet_heap.h"
#include "platform/collider.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/internal/mesh_ray_index.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/static_mesh_shape.h"

namespace splitrace::platform {

namespace {

btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The product of the scales up the chain; rotation shear is ignored, as colliders are boxes and meshes.
Vec3 world_scale(const SceneObject& object) {
    Vec3 scale = object.local_scale();
    for (const SceneObject* p = object.parent(); p; p = p->parent()) scale *= p->local_scale();
    return glm::abs(scale);
}

btTransform pose_of(const SceneObject& object) {
    return btTransform(to_bt(object.rotation()), to_bt(object.position()));
}

bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

bool finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

// Which side of a manifold a contact's child index belongs to.
int child_index(const btManifoldPoint& point, bool first) { return first ? point.m_index0 : point.m_index1; }

enum class Kind { Static, Trigger, Body };

}  // namespace

// A static collider or a trigger: one Bullet object of its own.
struct StandaloneEntry {
    Collider* collider;
    Kind kind;
    bool carried = false;  // a trigger riding on a body: it also sees the static world
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;  // or, for a mesh, mesh_shape's
    std::shared_ptr<StaticMeshShape> mesh_shape;
    std::vector<float> vertices;
    unsigned long seen_version = ~0ul;
    // For rays into a static mesh: the mesh shape's, made along with it.
    const MeshRayIndex* mesh_ray_index() {
        return kind == Kind::Static && mesh_shape ? mesh_shape->ray_index() : nullptr;
    }
};

namespace {

// What Bullet's ray test does with a static triangle mesh it meets (rayTestSingleInternal), with the
// mesh's tree walked through its index: the ray taken into the mesh's axes, each triangle hit told
// to the result in world axes. Only for a mesh whose world axes are the world's own: then taking
// the ray in and the normal out are exact, whatever order Bullet's build sums them in, and the
// result is Bullet's to the bit. Returns false, having done nothing, for any other mesh.
bool in_world_axes(const btCollisionObject& object) {
    return object.getWorldTransform().getBasis() == btMatrix3x3::getIdentity();
}

// Each triangle hit, told to the ray's result in world axes.
struct MeshHits : btTriangleRaycastCallback {
    MeshHits(const btVector3& from_local, const btVector3& to_local, btCollisionWorld::RayResultCallback& r,
             const btCollisionObject& o)
        : btTriangleRaycastCallback(from_local, to_local, r.m_flags), result(r), object(o) {
        m_hitFraction = result.m_closestHitFraction;
    }
    btScalar reportHit(const btVector3& normal, btScalar fraction, int part, int triangle) override {
        btCollisionWorld::LocalShapeInfo shape_info;
        shape_info.m_shapePart = part;
        shape_info.m_triangleIndex = triangle;
        const btVector3 normal_in_world = object.getWorldTransform().getBasis() * normal;
        btCollisionWorld::LocalRayResult ray(&object, &shape_info, normal_in_world, fraction);
        return result.addSingleResult(ray, true);
    }
    btCollisionWorld::RayResultCallback& result;
    const btCollisionObject& object;
};

bool ray_test_indexed_mesh(const MeshRayIndex& index, const btCollisionObject& object, const btVector3& from,
                           const btVector3& to, btCollisionWorld::RayResultCallback& result) {
    if (!in_world_axes(object)) return false;
    const btTransform to_mesh = object.getWorldTransform().inverse();
    MeshHits hits(to_mesh * from, to_mesh * to, result, object);
    index.ray_cast(hits, hits.m_from, hits.m_to);
    return true;
}

struct RayCallback;

}  // namespace

// A rigid body: a compound of every collider that belongs to it, shifted so that the centre of mass
// sits at Bullet's body origin.
struct BodyEntry {
    RigidBody* body;
    std::unique_ptr<btRigidBody> native;
    std::unique_ptr<btCompoundShape> compound;
    std::vector<std::unique_ptr<btCollisionShape>> shapes;
    std::vector<std::vector<float>> vertex_store;
    std::vector<Collider*> members;  // compound child i is members[i]
    unsigned long seen_version = ~0ul;
    btTransform last_good = btTransform::getIdentity();  // the last pose that was a number throughout
    bool reported_lost_pose = false;
    bool held = false;  // put back before this step: kept there through it
};

// Bullet's side of a world, made when the first collider or body joins: the loading and menu
// scenes hold none and never pay for it.
struct BulletWorld {
    explicit BulletWorld(int pool_size)
        : configuration(construction_info(pool_size)), dispatcher(&configuration), solver(pool_size),
          world(&dispatcher, &broadphase, &solver, &configuration) {
        // Static colliders and gates sleep and get a fresh box only when moved: a track holds
        // hundreds of them, and refreshing all of them every step costs more than the cars.
        world.setForceUpdateAllAabbs(false);
    }

    // Bullet's default pools hold 4096 contact manifolds and pair algorithms, about 4.4 MB written
    // through at once; a scene needs a few per body. Past its pool Bullet takes from the heap.
    static btDefaultCollisionConstructionInfo construction_info(int pool_size) {
        btDefaultCollisionConstructionInfo info;
        info.m_defaultMaxPersistentManifoldPoolSize = pool_size;
        info.m_defaultMaxCollisionAlgorithmPoolSize = pool_size;
        return info;
    }

    // Bullet's solver grows its lists of contact rows to the most contacts seen at once, mid-race
    // when two cars first lean on each other; room for a scene's worth up front.
    struct Solver : btSequentialImpulseConstraintSolver {
        explicit Solver(int contacts) {
            m_tmpSolverContactConstraintPool.reserve(contacts);
            m_tmpSolverContactFrictionConstraintPool.reserve(2 * contacts);
            m_orderTmpConstraintPool.reserve(contacts);
            m_orderFrictionConstraintPool.reserve(2 * contacts);
        }
    };

    btDefaultCollisionConfiguration configuration;
    btCollisionDispatcher dispatcher;
    btDbvtBroadphase broadphase;
    Solver solver;
    btDiscreteDynamicsWorld world;
};

struct PhysicsWorld::Impl {
    explicit Impl(Scene& s) : scene(s) {
        install_bullet_heap();
        // Room for what a race meets at once, so a new high of touching pairs mid-race seldom grows them.
        for (auto* list : {&scratch.triggers, &scratch.entered, &scratch.exited, &trigger_pairs}) list->reserve(32);
        for (auto* list : {&scratch.contacts, &contact_pairs}) list->reserve(32);
        scratch.fresh.reserve(32);
    }

    Scene& scene;
    btVector3 gravity{0.0f, -9.81f, 0.0f};
    std::unique_ptr<BulletWorld> bullet;
    PhysicsWorld::RayShortcuts ray_shortcuts;
    // Advances whenever Bullet's broadphase may have changed: a step, a sync that did anything, an
    // object leaving. Gathered ray candidates hold only while it stands still.
    unsigned long broadphase_epoch = 0;
    // What prepare_rays gathered: the broadphase leaves round a box, in the order its own ray test
    // visits them (the first set's tree, then the second's, each depth first, second child first).
    struct RayCandidates {
        btVector3 low{0.0f, 0.0f, 0.0f}, high{0.0f, 0.0f, 0.0f};  // where the rays must lie
        unsigned long epoch = ~0ul;
        std::vector<const btDbvtNode*> leaves;
    } ray_candidates;

    btDiscreteDynamicsWorld& world() {
        if (!bullet) {
            bullet = std::make_unique<BulletWorld>(pool_size());
            bullet->world.setGravity(gravity);
        }
        return bullet->world;
    }
    // Room for the pairs that touch at once, a few per body of the scene, switched-off cars
    // included: a two-car race holds at most 9 manifolds and 15 pair algorithms at a time, 24 cars
    // together 29 and 56.
    int pool_size() const {
        std::size_t body_count = 0;
        scene.for_each_object([&body_count](SceneObject& o) { body_count += o.get<RigidBody>() != nullptr; });
        return static_cast<int>(std::clamp<std::size_t>(4 * body_count, 64, 4096));
    }

    std::vector<Collider*> colliders;  // joined, in the order they joined
    std::vector<RigidBody*> bodies;
    std::vector<std::unique_ptr<StandaloneEntry>> standalone;
    std::vector<std::unique_ptr<BodyEntry>> body_entries;
    bool topology_dirty = false;
    std::vector<RigidBody*> rebuild_requests;
    std::vector<std::pair<RigidBody*, std::vector<Collider*>>> wanted_members;  // resolve_topology's
    std::vector<PhysicsStepper*> steppers;
    // The scene's pose clock when poses were last pushed: wheels cast many rays per step, and
    // most of them find nothing moved since the one before.
    unsigned long synced_pose_clock = ~0ul;

    struct TriggerPair {
        Collider* trigger;
        Collider* other;
        bool operator==(const TriggerPair&) const = default;
    };
    // Each side is the component that stands for it: a body's RigidBody, else the static Collider.
    // Bullet's objects would not do: a body rebuilt in place gets a new one, and a freed one's
    // address may come back as another collider's.
    struct ContactPair {
        const Component* a;
        const Component* b;
        bool operator==(const ContactPair&) const = default;
    };
    std::vector<TriggerPair> trigger_pairs;
    std::vector<ContactPair> contact_pairs;
    // A contact first seen this step, to be told to both sides.
    struct NewContact {
        const btCollisionObject* object_a;
        const btCollisionObject* object_b;
        Collider* a;
        Collider* b;
        btVector3 point;
        btVector3 normal_on_b;
    };
    struct Scratch {
        std::vector<TriggerPair> triggers, entered, exited;
        std::vector<ContactPair> contacts;
        std::vector<NewContact> fresh;
    } scratch;

    ~Impl() {
        if (!bullet) return;
        for (auto& e : standalone) bullet->world.removeCollisionObject(e->object.get());
        for (auto& e : body_entries) bullet->world.removeRigidBody(e->native.get());
    }

    // --- ownership of colliders
    RigidBody* owning_body(const Collider& c) const {
        for (const SceneObject* o = &c.object(); o; o = o->parent())
            for (RigidBody* b : bodies)
                if (&b->object() == o) return b;
        return nullptr;
    }

    // A box, sphere or capsule, or a mesh's convex hull; static meshes are StaticMeshShapes.
    std::unique_ptr<btCollisionShape> make_shape(const Collider& c, Vec3 scale, std::vector<float>& vertex_store) {
        switch (c.shape) {
            case ColliderShape::Box:
                return std::make_unique<btBoxShape>(to_bt(glm::max(c.size * scale * 0.5f, Vec3(0.001f))));
            case ColliderShape::Sphere:
                return std::make_unique<btSphereShape>(std::max(c.radius * std::max({scale.x, scale.y, scale.z}), 0.001f));
            case ColliderShape::Capsule: {
                const float r = std::max(c.radius * std::max(scale.x, scale.z), 0.001f);
                const float h = std::max(c.height * scale.y - 2.0f * r, 0.0f);
                return std::make_unique<btCapsuleShape>(r, h);
            }
            case ColliderShape::Mesh: {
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

    btTransform collider_transform(const Collider& c) const {
        const SceneObject& o = c.object();
        btTransform t = pose_of(o);
        const Vec3 offset = o.rotation() * (c.center * world_scale(o));
        t.setOrigin(t.getOrigin() + to_bt(offset));
        return t;
    }

    // --- standalone colliders
    void add_standalone(Collider& c, Kind kind) {
        auto e = std::make_unique<StandaloneEntry>();
        e->collider = &c;
        e->kind = kind;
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
            e->object->setCollisionFlags(btCollisionObject::CF_NO_CONTACT_RESPONSE |
                                         (e->carried ? btCollisionObject::CF_KINEMATIC_OBJECT
                                                     : btCollisionObject::CF_STATIC_OBJECT));
        } else {
            e->object = std::make_unique<btCollisionObject>();
            e->object->setCollisionFlags(btCollisionObject::CF_STATIC_OBJECT);
        }
        e->object->setCollisionShape(e->mesh_shape ? &e->mesh_shape->shape() : e->shape.get());
        e->object->setFriction(c.friction);
        e->object->setRestitution(c.restitution);
        e->object->setWorldTransform(collider_transform(c));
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
            world().addCollisionObject(e->object.get(), collision_group::Static,
                                     collision_group::Dynamic | collision_group::Trigger);
        }
        c.native_ = e->object.get();
        c.attached_body_ = nullptr;
        standalone.push_back(std::move(e));
    }

    void remove_standalone(Collider& c) {
        auto it = std::find_if(standalone.begin(), standalone.end(), [&](const auto& e) { return e->collider == &c; });
        if (it == standalone.end()) return;
        world().removeCollisionObject((*it)->object.get());
        standalone.erase(it);
        c.native_ = nullptr;
    }

    // --- bodies
    BodyEntry* entry_of(const RigidBody& b) {
        for (auto& e : body_entries)
            if (e->body == &b) return e.get();
        return nullptr;
    }

    void build_body(RigidBody& body, const std::vector<Collider*>& members) {
        Vec3 velocity = body.pending_velocity_;
        Vec3 angular = body.pending_angular_velocity_;
        if (BodyEntry* old = entry_of(body)) {
            velocity = from_bt(old->native->getLinearVelocity());
            angular = from_bt(old->native->getAngularVelocity());
            world().removeRigidBody(old->native.get());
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
            btTransform local = to_owner * collider_transform(*c);
            local.setOrigin(local.getOrigin() - com);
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
        const float mass = kinematic ? 0.0f : std::max(body.mass, 1e-4f);
        btVector3 inertia(0.0f, 0.0f, 0.0f);
        if (!kinematic) e->compound->calculateLocalInertia(mass, inertia);
        btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, e->compound.get(), inertia);
        if (!members.empty()) {
            info.m_friction = members.front()->friction;
            info.m_restitution = members.front()->restitution;
        }
        e->native = std::make_unique<btRigidBody>(info);
        btRigidBody& rb = *e->native;
        btTransform start = owner_pose;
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
        rb.setCcdSweptSphereRadius(0.2f);
        world().addRigidBody(&rb, collision_group::Dynamic,
                           collision_group::Static | collision_group::Dynamic | collision_group::Trigger);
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

    void remove_body_entry(RigidBody& body) {
        BodyEntry* e = entry_of(body);
        if (!e) return;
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
    void resolve_topology() {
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
            RigidBody* owner = trigger ? nullptr : owning_body(*c);
            if (owner) {
                for (auto& [b, members] : wanted)
                    if (b == owner) members.push_back(c);
                if (auto it = std::find_if(standalone.begin(), standalone.end(), [&](const auto& e) { return e->collider == c; });
                    it != standalone.end()) {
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
            if (!e || e->members != members || requested) build_body(*b, members);
        }
        rebuild_requests.clear();
    }

    void push_poses() {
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
    void restore(BodyEntry& e) {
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
    void check_forces() {
        for (auto& e : body_entries)
            if (!e->body->is_kinematic && (!finite(e->native->getTotalForce()) || !finite(e->native->getTotalTorque()) ||
                                           !finite(e->native->getLinearVelocity()) ||
                                           !finite(e->native->getAngularVelocity()))) {
                restore(*e);
                e->held = true;
            }
    }

    void pull_poses() {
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

    // The collider a contact or ray touched on a Bullet object.
    Collider* collider_of(const btCollisionObject* object, int child) const {
        if (!object) return nullptr;
        if (object->getUserIndex() == static_cast<int>(Kind::Body)) {
            const auto* e = static_cast<const BodyEntry*>(object->getUserPointer());
            if (e->members.empty()) return nullptr;
            if (child < 0 || child >= static_cast<int>(e->members.size())) child = 0;
            return e->members[static_cast<std::size_t>(child)];
        }
        return static_cast<const StandaloneEntry*>(object->getUserPointer())->collider;
    }

    const Component* side_of(const btCollisionObject* object) const {
        if (object->getUserIndex() == static_cast<int>(Kind::Body))
            return static_cast<const BodyEntry*>(object->getUserPointer())->body;
        return static_cast<const StandaloneEntry*>(object->getUserPointer())->collider;
    }

    RigidBody* body_of(const btCollisionObject* object) const {
        if (!object || object->getUserIndex() != static_cast<int>(Kind::Body)) return nullptr;
        return static_cast<const BodyEntry*>(object->getUserPointer())->body;
    }

    void gather_and_deliver();

    // Whether the gathering holds for a ray from `from` to `to`.
    bool gathered_for(const btVector3& from, const btVector3& to) const {
        const RayCandidates& gathered = ray_candidates;
        if (gathered.epoch != broadphase_epoch) return false;
        for (int a = 0; a < 3; ++a)
            if (std::min(from[a], to[a]) < gathered.low[a] || std::max(from[a], to[a]) > gathered.high[a]) return false;
        return true;
    }
    // btCollisionWorld::rayTest over the gathered leaves instead of the broadphase's trees, for a
    // group of rays that the gathering holds for, all leaving out the same object: each ray's
    // direction worked out as Bullet's ray test does, each leaf put to the broadphase's own box
    // test, and those that pass handed on as its callback hands them, in its order. A leaf passes
    // that test exactly when the tree walk would reach and pass it (a parent's box holds its
    // children's), so the objects each ray tests, and their order, are the same. A static mesh met
    // by several of the rays takes them together.
    void ray_test_gathered(std::span<RayCallback* const> rays) const;
    std::optional<RayHit> hit_of(const RayCallback& callback, Vec3 from, Vec3 to) const;

};


namespace {

// The objects whose components hear about a collider: its own, and its body's when that differs.
template <class Visit>
void for_each_listener(Collider& collider, Visit visit) {
    SceneObject* own = &collider.object();
    visit(*own);
    if (RigidBody* body = collider.attached_body(); body && &body->object() != own) visit(body->object());
}

}  // namespace

void PhysicsWorld::Impl::gather_and_deliver() {
    // Kept from step to step, so a step that meets no more pairs than before allocates nothing.
    std::vector<TriggerPair>& now_triggers = scratch.triggers;
    std::vector<ContactPair>& now_contacts = scratch.contacts;
    std::vector<NewContact>& fresh = scratch.fresh;
    std::vector<TriggerPair>& entered = scratch.entered;
    std::vector<TriggerPair>& exited = scratch.exited;
    for (auto* list : {&now_triggers, &entered, &exited}) list->clear();
    now_contacts.clear();
    fresh.clear();

    btCollisionDispatcher& dispatcher = bullet->dispatcher;
    const int manifolds = dispatcher.getNumManifolds();
    for (int i = 0; i < manifolds; ++i) {
        btPersistentManifold* m = dispatcher.getManifoldByIndexInternal(i);
        const btCollisionObject* a = m->getBody0();
        const btCollisionObject* b = m->getBody1();
        const bool trigger_a = a->getUserIndex() == static_cast<int>(Kind::Trigger);
        const bool trigger_b = b->getUserIndex() == static_cast<int>(Kind::Trigger);
        for (int p = 0; p < m->getNumContacts(); ++p) {
            const btManifoldPoint& point = m->getContactPoint(p);
            if (trigger_a || trigger_b) {
                if (point.getDistance() > 0.0f) continue;
                const btCollisionObject* trigger = trigger_a ? a : b;
                const btCollisionObject* other = trigger_a ? b : a;
                TriggerPair pair{collider_of(trigger, 0), collider_of(other, child_index(point, !trigger_a))};
                if (pair.trigger && pair.other && std::find(now_triggers.begin(), now_triggers.end(), pair) == now_triggers.end())
                    now_triggers.push_back(pair);
            } else {
                if (point.getDistance() > 0.01f) continue;
                const Component* side_a = side_of(a);
                const Component* side_b = side_of(b);
                const ContactPair pair{std::min(side_a, side_b, std::less<>()), std::max(side_a, side_b, std::less<>())};
                if (std::find(now_contacts.begin(), now_contacts.end(), pair) != now_contacts.end()) continue;
                now_contacts.push_back(pair);
                if (std::find(contact_pairs.begin(), contact_pairs.end(), pair) == contact_pairs.end())
                    fresh.push_back({a, b, collider_of(a, point.m_index0), collider_of(b, point.m_index1),
                                     point.getPositionWorldOnB(), point.m_normalWorldOnB});
            }
        }
    }

    for (const TriggerPair& p : now_triggers)
        if (std::find(trigger_pairs.begin(), trigger_pairs.end(), p) == trigger_pairs.end()) entered.push_back(p);
    for (const TriggerPair& p : trigger_pairs)
        if (std::find(now_triggers.begin(), now_triggers.end(), p) == now_triggers.end()) exited.push_back(p);
    trigger_pairs.swap(now_triggers);
    contact_pairs.swap(now_contacts);

    // A handler may disable a collider; each delivery checks that both sides are still in the world.
    auto deliver_trigger = [](const TriggerPair& p, bool enter) {
        const auto send = [enter](Collider& self, Collider& other) {
            for_each_listener(self, [&](SceneObject& o) {
                for (std::size_t i = 0; i < o.components().size(); ++i) {
                    Component* c = o.components()[i].get();
                    if (!c->is_active_and_enabled()) continue;
                    if (enter) c->trigger_enter(other); else c->trigger_exit(other);
                    if (!self.in_world_ || !other.in_world_) return;
                }
            });
        };
        if (!p.trigger->in_world_ || !p.other->in_world_) return;
        send(*p.trigger, *p.other);
        if (!p.trigger->in_world_ || !p.other->in_world_) return;
        send(*p.other, *p.trigger);
    };
    for (const TriggerPair& p : exited) deliver_trigger(p, false);
    for (const TriggerPair& p : entered) deliver_trigger(p, true);

    for (const NewContact& n : fresh) {
        if (!n.a || !n.b) continue;
        // An earlier handler may have taken a collider or its whole body out of the world, which
        // frees the Bullet object this contact was read from.
        const auto both_still_there = [&n] {
            return n.a->in_world_ && n.b->in_world_ && n.a->native() == n.object_a && n.b->native() == n.object_b;
        };
        if (!both_still_there()) continue;
        const auto velocity_at = [](const btCollisionObject* o, const btVector3& point) {
            const btRigidBody* rb = btRigidBody::upcast(o);
            return rb ? rb->getVelocityInLocalPoint(point - rb->getCenterOfMassPosition()) : btVector3(0, 0, 0);
        };
        const btVector3 va = velocity_at(n.object_a, n.point);
        const btVector3 vb = velocity_at(n.object_b, n.point);
        const auto send = [&](Collider& self, Collider& other, Vec3 normal, Vec3 relative) {
            Collision collision{&other, &other.object(), other.attached_body(), from_bt(n.point), normal, relative};
            for_each_listener(self, [&](SceneObject& o) {
                for (std::size_t i = 0; i < o.components().size(); ++i) {
                    Component* c = o.components()[i].get();
                    if (!c->is_active_and_enabled()) continue;
                    c->collision_enter(collision);
                    if (!self.in_world_ || !other.in_world_) return;
                }
            });
        };
        // Bullet's normal points from b towards a.
        const Vec3 normal_towards_a = from_bt(n.normal_on_b);
        send(*n.a, *n.b, normal_towards_a, from_bt(va - vb));
        if (!both_still_there()) continue;
        send(*n.b, *n.a, -normal_towards_a, from_bt(vb - va));
    }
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

namespace {

struct RayCallback : btCollisionWorld::ClosestRayResultCallback {
    RayCallback(const btVector3& f, const btVector3& t, int mask, const btCollisionObject* skipped, bool by_index)
        : ClosestRayResultCallback(f, t), skip(skipped), indexed(by_index) {
        m_collisionFilterGroup = collision_group::Dynamic;
        m_collisionFilterMask = mask;
    }
    // Whether the ray meets the object at all: not its own car, and within the masks.
    bool admits(btBroadphaseProxy* proxy) const {
        return proxy->m_clientObject != skip && ClosestRayResultCallback::needsCollision(proxy);
    }
    // The object's index, where the ray takes that instead of Bullet's walk of its tree.
    const MeshRayIndex* mesh_index_of(const btCollisionObject& object) const {
        if (!indexed || object.getUserIndex() != static_cast<int>(Kind::Static)) return nullptr;
        return static_cast<StandaloneEntry*>(object.getUserPointer())->mesh_ray_index();
    }
    // Called for each object the broadphase meets, in its order, just before Bullet would test
    // the object: a static mesh with an index is tested here instead, at the same place in the
    // order, and Bullet is told to skip it.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        if (!admits(proxy)) return false;
        const auto* object = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        const MeshRayIndex* index = mesh_index_of(*object);
        // The callback is ours and not const; Bullet only hands it out as const here.
        auto& self = const_cast<RayCallback&>(*this);
        return !(index && ray_test_indexed_mesh(*index, *object, m_rayFromWorld, m_rayToWorld, self));
    }
    btScalar addSingleResult(btCollisionWorld::LocalRayResult& result, bool normal_in_world) override {
        child = result.m_localShapeInfo ? result.m_localShapeInfo->m_triangleIndex : -1;
        return ClosestRayResultCallback::addSingleResult(result, normal_in_world);
    }
    const btCollisionObject* skip;
    bool indexed;
    int child = -1;
};

// Rays a group takes at a time: a car's wheels.
constexpr std::size_t ray_group = 8;

}  // namespace

std::optional<RayHit> PhysicsWorld::Impl::hit_of(const RayCallback& callback, Vec3 from, Vec3 to) const {
    if (!callback.hasHit()) return std::nullopt;
    RayHit hit;
    hit.point = from_bt(callback.m_hitPointWorld);
    hit.normal = glm::normalize(from_bt(callback.m_hitNormalWorld));
    hit.distance = glm::length(to - from) * callback.m_closestHitFraction;
    // A ray into a compound reports the child; into a mesh the triangle, which is not a collider.
    const bool body = callback.m_collisionObject->getUserIndex() == static_cast<int>(Kind::Body);
    hit.collider = collider_of(callback.m_collisionObject, body ? callback.child : 0);
    return hit;
}

// Stage by stage across the rays: each ray meets the leaves in the same order and is tested the
// same way as alone.
void PhysicsWorld::Impl::ray_test_gathered(std::span<RayCallback* const> rays) const {
    if (rays.empty()) return;
    struct Ray {
        btVector3 inverse;
        unsigned int signs[3];
        btScalar lambda_max;
        btTransform from_pose, to_pose;
    };
    std::array<Ray, ray_group> set_up;
    for (std::size_t k = 0; k < rays.size(); ++k) {
        const btVector3& from = rays[k]->m_rayFromWorld;
        const btVector3& to = rays[k]->m_rayToWorld;
        Ray& r = set_up[k];
        btVector3 direction = to - from;
        direction.normalize();
        for (int a = 0; a < 3; ++a) {
            r.inverse[a] = direction[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[a];
            r.signs[a] = r.inverse[a] < 0.0;
        }
        r.lambda_max = direction.dot(to - from);
        r.from_pose.setIdentity();
        r.from_pose.setOrigin(from);
        r.to_pose.setIdentity();
        r.to_pose.setOrigin(to);
    }
    const btCollisionObject* skip = rays[0]->skip;
    const btVector3 no_box(0.0f, 0.0f, 0.0f);
    std::array<std::optional<MeshHits>, ray_group> hits;
    std::array<MeshRayIndex::Cast, ray_group> casts;
    for (const btDbvtNode* leaf : ray_candidates.leaves) {
        auto* object = static_cast<btCollisionObject*>(static_cast<const btBroadphaseProxy*>(leaf->data)->m_clientObject);
        if (object == skip) continue;
        const btVector3 bounds[2] = {leaf->volume.Mins() - no_box, leaf->volume.Maxs() - no_box};
        const MeshRayIndex* index = nullptr;
        btTransform to_mesh = btTransform::getIdentity();
        std::size_t meshed = 0;
        for (std::size_t k = 0; k < rays.size(); ++k) {
            RayCallback& result = *rays[k];
            const Ray& r = set_up[k];
            btScalar t = 1.0f;
            if (!btRayAabb2(result.m_rayFromWorld, r.inverse, r.signs, bounds, t, 0.0f, r.lambda_max)) continue;
            if (result.m_closestHitFraction == btScalar(0.0f)) continue;
            if (!result.admits(object->getBroadphaseHandle())) continue;
            if (meshed == 0) {
                index = result.mesh_index_of(*object);
                if (index && !in_world_axes(*object)) index = nullptr;
                if (index) to_mesh = object->getWorldTransform().inverse();
            }
            if (!index) {
                btCollisionWorld::rayTestSingle(r.from_pose, r.to_pose, object, object->getCollisionShape(),
                                                object->getWorldTransform(), result);
                continue;
            }
            MeshHits& h = hits[meshed].emplace(to_mesh * result.m_rayFromWorld, to_mesh * result.m_rayToWorld, result, *object);
            casts[meshed++] = {&h, &h.m_from, &h.m_to};
        }
        if (meshed) index->ray_cast(std::span<const MeshRayIndex::Cast>(casts.data(), meshed));
    }
}

std::optional<RayHit> PhysicsWorld::ray_cast(Vec3 from, Vec3 to, int mask, const RigidBody* ignore) {
    const Ray ray{from, to};
    std::optional<RayHit> hit;
    ray_cast(std::span<const Ray>(&ray, 1), std::span<std::optional<RayHit>>(&hit, 1), mask, ignore);
    return hit;
}

void PhysicsWorld::ray_cast(std::span<const Ray> rays, std::span<std::optional<RayHit>> hits, int mask,
                            const RigidBody* ignore) {
    sync();
    const btCollisionObject* skip = ignore ? ignore->native() : nullptr;
    for (std::size_t first = 0; first < rays.size() && first < hits.size(); first += ray_group) {
        const std::size_t count = std::min({ray_group, rays.size() - first, hits.size() - first});
        std::array<std::optional<RayCallback>, ray_group> callbacks;
        std::array<RayCallback*, ray_group> gathered;
        std::size_t gathered_count = 0;
        for (std::size_t k = 0; k < count; ++k) {
            const Ray& ray = rays[first + k];
            RayCallback& callback =
                callbacks[k].emplace(to_bt(ray.from), to_bt(ray.to), mask, skip, impl_->ray_shortcuts.mesh_index);
            if (!impl_->bullet) continue;
            if (impl_->gathered_for(callback.m_rayFromWorld, callback.m_rayToWorld))
                gathered[gathered_count++] = &callback;
            else
                impl_->bullet->world.rayTest(callback.m_rayFromWorld, callback.m_rayToWorld, callback);
        }
        impl_->ray_test_gathered(std::span<RayCallback* const>(gathered.data(), gathered_count));
        for (std::size_t k = 0; k < count; ++k)
            hits[first + k] = impl_->hit_of(*callbacks[k], rays[first + k].from, rays[first + k].to);
    }
}

void PhysicsWorld::set_ray_shortcuts(RayShortcuts shortcuts) {
    impl_->ray_shortcuts = shortcuts;
    impl_->ray_candidates.epoch = ~0ul;
}

void PhysicsWorld::prepare_rays(Vec3 low, Vec3 high) {
    sync();
    Impl::RayCandidates& gathered = impl_->ray_candidates;
    gathered.epoch = ~0ul;
    gathered.leaves.clear();
    if (!impl_->bullet || !impl_->ray_shortcuts.gathering) return;
    // A leaf that a ray inside the box can meet lies within rounding of the ray, so within this of
    // the box; past it, none can.
    const float reach = std::max({glm::length(low), glm::length(high), 1.0f});
    const Vec3 margin(0.01f + 1e-5f * reach);
    const btDbvtVolume around = btDbvtVolume::FromMM(to_bt(low - margin), to_bt(high + margin));
    struct Gather : btDbvt::ICollide {
        explicit Gather(std::vector<const btDbvtNode*>& l) : leaves(l) {}
        void Process(const btDbvtNode* leaf) override { leaves.push_back(leaf); }
        std::vector<const btDbvtNode*>& leaves;
    } gather(gathered.leaves);
    btDbvtBroadphase& broadphase = impl_->bullet->broadphase;
    for (const btDbvt& set : broadphase.m_sets) set.collideTV(set.m_root, around, gather);
    gathered.low = to_bt(low);
    gathered.high = to_bt(high);
    gathered.epoch = impl_->broadphase_epoch;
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
