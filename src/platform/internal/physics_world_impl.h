// Inside the physics world: Bullet's side of it and the world's bookkeeping, shared by the files
// that each do one of its jobs (the world itself, bodies and topology, poses, events, rays). Seen by
// those files only: nothing outside the physics world includes Bullet.
#pragma once

#include <cmath>
#include <memory>
#include <optional>
#include <span>
#include <utility>
#include <vector>
#include <btBulletDynamicsCommon.h>

#include "platform/physics_world.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

class Component;
class MeshRayIndex;
class StaticMeshShape;

namespace physics_detail {

inline btVector3 to_bt(Vec3 v) { return {v.x, v.y, v.z}; }
inline Vec3 from_bt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline btQuaternion to_bt(const Quat& q) { return {q.x, q.y, q.z, q.w}; }
inline Quat from_bt(const btQuaternion& q) { return Quat(q.w(), q.x(), q.y(), q.z()); }

// The product of the scales up the chain; rotation shear is ignored, as colliders are boxes and meshes.
inline Vec3 world_scale(const SceneObject& object) {
    Vec3 scale = object.local_scale();
    for (const SceneObject* p = object.parent(); p; p = p->parent()) scale *= p->local_scale();
    return glm::abs(scale);
}

inline btTransform pose_of(const SceneObject& object) {
    return btTransform(to_bt(object.rotation()), to_bt(object.position()));
}

inline bool finite(const btVector3& v) { return std::isfinite(v.x()) && std::isfinite(v.y()) && std::isfinite(v.z()); }

inline bool finite(const btTransform& t) {
    const btQuaternion q = t.getRotation();
    return finite(t.getOrigin()) && std::isfinite(q.x()) && std::isfinite(q.y()) && std::isfinite(q.z()) &&
           std::isfinite(q.w());
}

enum class Kind { Static, Trigger, Body };

// A ray's result as the world's rays gather it (physics_world_rays.cpp).
struct RayCallback;

}  // namespace physics_detail

// A static collider or a trigger: one Bullet object of its own.
struct StandaloneEntry {
    Collider* collider;
    physics_detail::Kind kind;
    bool carried = false;  // a trigger riding on a body: it also sees the static world
    std::unique_ptr<btCollisionObject> object;
    std::unique_ptr<btCollisionShape> shape;  // or, for a mesh, mesh_shape's
    std::shared_ptr<StaticMeshShape> mesh_shape;
    std::vector<float> vertices;
    unsigned long seen_version = ~0ul;
    // For rays into a static mesh: the mesh shape's, made along with it.
    const MeshRayIndex* mesh_ray_index();
};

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
    explicit Impl(Scene& s);
    ~Impl();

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

    // Bullet's world, made on first use.
    btDiscreteDynamicsWorld& world();
    int pool_size() const;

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

    // --- bodies and topology (physics_world_bodies.cpp)
    RigidBody* owning_body(const Collider& c) const;
    std::unique_ptr<btCollisionShape> make_shape(const Collider& c, Vec3 scale, std::vector<float>& vertex_store);
    btTransform collider_transform(const Collider& c) const;
    void add_standalone(Collider& c, physics_detail::Kind kind);
    void remove_standalone(Collider& c);
    BodyEntry* entry_of(const RigidBody& b);
    void build_body(RigidBody& body, const std::vector<Collider*>& members);
    void remove_body_entry(RigidBody& body);
    void resolve_topology();

    // --- poses between the scene and Bullet (physics_world_poses.cpp)
    void push_poses();
    void restore(BodyEntry& e);
    void check_forces();
    void pull_poses();

    // --- trigger and collision events (physics_world_events.cpp)
    Collider* collider_of(const btCollisionObject* object, int child) const;
    const Component* side_of(const btCollisionObject* object) const;
    RigidBody* body_of(const btCollisionObject* object) const;
    void gather_and_deliver();
    void gather_pairs();
    void deliver_trigger(const TriggerPair& pair, bool enter);
    void deliver_contact(const NewContact& contact);

    // --- the rays' shortcuts (physics_world_rays.cpp)
    bool gathered_for(const btVector3& from, const btVector3& to) const;
    // btCollisionWorld::rayTest over the gathered leaves instead of the broadphase's trees, for a
    // group of rays that the gathering holds for, all leaving out the same object: each ray's
    // direction worked out as Bullet's ray test does, each leaf put to the broadphase's own box
    // test, and those that pass handed on as its callback hands them, in its order. A leaf passes
    // that test exactly when the tree walk would reach and pass it (a parent's box holds its
    // children's), so the objects each ray tests, and their order, are the same. A static mesh met
    // by several of the rays takes them together.
    void ray_test_gathered(std::span<physics_detail::RayCallback* const> rays) const;
    std::optional<RayHit> hit_of(const physics_detail::RayCallback& callback, Vec3 from, Vec3 to) const;
};

}  // namespace splitrace::platform
