// A collider: the shape of a scene object in the physics world. On an object under a rigid body it
// is part of that body; elsewhere it is static. A trigger collider reports objects passing through
// it (trigger_enter, trigger_exit) instead of stopping them. A trigger standing on its own sees only
// rigid bodies; one under a rigid body moves with it and also sees static colliders (a roof volume
// touching the road). Its shape
// settings are read when it enters the physics world (on enable); change them before, or re-enable.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

class btCollisionObject;

namespace splitrace::platform {

class RigidBody;
class StaticMeshShape;

struct TriangleMesh {
    std::vector<Vec3> vertices;
    std::vector<std::uint32_t> indices;  // three per triangle
};

enum class ColliderShape { Box, Sphere, Capsule, Mesh };

class Collider : public Component {
public:
    ColliderShape shape = ColliderShape::Box;
    Vec3 size{1.0f};    // box: full extents in metres, in the object's axes
    float radius = 0.5f;  // sphere and capsule, metres
    float height = 2.0f;  // capsule: end to end along the object's y axis, metres
    Vec3 center{0.0f};  // offset from the object's origin, in its axes
    std::shared_ptr<const TriangleMesh> mesh;  // mesh: static triangles in the object's axes
    bool is_trigger = false;
    float friction = 0.8f;     // 0 ice to 1 and above rubber on tarmac
    float restitution = 0.0f;  // 0 no bounce to 1 full bounce

    Collider& set_box(Vec3 box_size, Vec3 box_center = Vec3(0.0f));
    Collider& set_sphere(float sphere_radius, Vec3 sphere_center = Vec3(0.0f));
    Collider& set_mesh(std::shared_ptr<const TriangleMesh> triangles);
    Collider& set_trigger(bool trigger) { is_trigger = trigger; return *this; }
    // A static mesh's physics shape takes a millisecond or more per few thousand triangles to make,
    // when the collider joins the world. This starts making it now, on a worker thread, for the mesh
    // and the object's scale as they are, so a scene build can go on meanwhile. The shape is kept
    // while they stay, and a collider that leaves and joins again uses it too.
    Collider& prepare_mesh();
    // A mesh and the shape already being made for it (StaticMeshShape::start); waits for the mesh
    // to be made, not the shape.
    Collider& set_mesh(std::shared_ptr<StaticMeshShape> prepared);

    // The body this collider is part of, if it is in the world as part of one.
    RigidBody* attached_body() const { return attached_body_; }

    const TypeInfo& type_info() const override;

protected:
    void on_enable() override;
    void on_disable() override;

public:
    ~Collider() override;

private:
    friend class PhysicsWorld;
    // The Bullet object standing for this collider (its body's for a body part).
    btCollisionObject* native() const { return native_; }
    // The static mesh shape made for `mesh` at some scale, by prepare_mesh() or the world: null,
    // or one that the world checks still fits before it uses it.
    std::shared_ptr<StaticMeshShape> mesh_shape_;
    RigidBody* attached_body_ = nullptr;
    btCollisionObject* native_ = nullptr;
    bool in_world_ = false;
};

}  // namespace splitrace::platform
