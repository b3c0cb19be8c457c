// The physics world of one scene, over Bullet: static colliders, rigid bodies and trigger volumes.
// The scene owns it; it steps 0.02 s at a time when the scene's physics step runs. Bodies and
// colliders join when their component is enabled and active, and leave when it is disabled.
// Trigger and collision events are gathered once per pair after the step and handed out then, to
// the components of both objects. Main thread only.
#pragma once

#include <memory>
#include <optional>
#include <span>
#include <vector>

#include "platform/math.h"

namespace splitrace::platform {

class Collider;
class RigidBody;
class Scene;
class SceneObject;

namespace collision_group {
inline constexpr int Static = 1;
inline constexpr int Dynamic = 2;
inline constexpr int Trigger = 4;
// What a ray sees unless told otherwise: never triggers, or a wheel over a gate reads as airborne.
inline constexpr int Solid = Static | Dynamic;
}  // namespace collision_group

// What the other side of a contact was, as told to each object's components.
struct Collision {
    Collider* collider = nullptr;  // the other collider
    SceneObject* object = nullptr;  // its scene object
    RigidBody* body = nullptr;      // its body, if it has one
    Vec3 point{0.0f};               // a contact point, world
    Vec3 normal{0.0f};              // pointing from the other towards this object
    Vec3 relative_velocity{0.0f};   // this object's velocity minus the other's at the point, m/s
};

struct RayHit {
    Vec3 point{0.0f};
    Vec3 normal{0.0f};
    float distance = 0.0f;
    Collider* collider = nullptr;
};

// Engine code that pushes on bodies at the start of each step, before gravity and contacts are
// solved, so that what it adds is in the velocities read after the step (the wheels).
class PhysicsStepper {
public:
    virtual ~PhysicsStepper() = default;
    virtual void pre_step(float seconds) = 0;
};

class PhysicsWorld {
public:
    explicit PhysicsWorld(Scene& scene);
    ~PhysicsWorld();
    PhysicsWorld(const PhysicsWorld&) = delete;
    PhysicsWorld& operator=(const PhysicsWorld&) = delete;

    void set_gravity(Vec3 gravity);  // m/s², default (0, -9.81, 0)
    Vec3 gravity() const;

    // The closest solid hit along the segment, ignoring `ignore` (a body's own chassis).
    std::optional<RayHit> ray_cast(Vec3 from, Vec3 to, int mask = collision_group::Solid,
                                   const RigidBody* ignore = nullptr);
    // Several rays at once, with one mask and one body ignored (a car's wheels): hits[i] is what
    // ray_cast finds for rays[i], to the bit. After prepare_rays they are worked out side by side,
    // since the sums of one ray wait on each other and those of different rays do not.
    struct Ray {
        Vec3 from{0.0f};
        Vec3 to{0.0f};
    };
    void ray_cast(std::span<const Ray> rays, std::span<std::optional<RayHit>> hits,
                  int mask = collision_group::Solid, const RigidBody* ignore = nullptr);
    // The two shortcuts rays take, both on by default: a static mesh's triangles found through its
    // cell index instead of Bullet's walk of the mesh's whole tree, and the broadphase asked once
    // for a group of rays (prepare_rays). Either way the hit is Bullet's own to the bit; off is for
    // tests and benchmarks that compare.
    struct RayShortcuts {
        bool mesh_index = true;
        bool gathering = true;
    };
    void set_ray_shortcuts(RayShortcuts shortcuts);
    // Rays about to be cast with both ends inside the box from `low` to `high` (a car's wheels):
    // what the broadphase holds round the box is gathered once, and each such ray then meets it in
    // the broadphase's own order instead of walking its trees again. Good until anything in the
    // world steps, moves, joins or leaves; a ray outside the box, or after that, walks as before.
    void prepare_rays(Vec3 low, Vec3 high);

    // Engine side: one step of `seconds`, then the events of the step to the components.
    void step(float seconds);
    // Brings Bullet up to date with joined or moved colliders and bodies; runs before every step
    // and ray cast, and on demand for code that reads Bullet directly.
    void sync();

    std::size_t body_count() const;

    // Engine side: steppers run in the order added, once a step, after the sync.
    void add_stepper(PhysicsStepper& stepper);
    void remove_stepper(PhysicsStepper& stepper);
    const std::vector<PhysicsStepper*>& steppers() const;

    // Engine side: components join and leave.
    void add(Collider& collider);
    void remove(Collider& collider);
    void add(RigidBody& body);
    void remove(RigidBody& body);
    // A body changed mass, centre of mass or kinematic state: rebuild it at the next sync.
    void rebuild(RigidBody& body);
    // An object changed parent: its colliders may now belong to another body, or to none.
    void hierarchy_changed();

private:
    struct Impl;
    std::unique_ptr<Impl> impl_;
};

}  // namespace splitrace::platform
