/*
 * Holds a collider's shape settings and joins it to the physics world on enable, taking it out on
 * disable. The setters change fields alone and do not touch the world. A mesh can have its physics
 * shape prepared beforehand, which is kept beside the mesh and replaced when it no longer fits.
 */
#include "platform/collider.h"

#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/static_mesh_shape.h"

namespace splitrace::platform {

Collider& Collider::set_box(Vec3 box_size, Vec3 box_center) {
    shape = ColliderShape::Box;
    size = box_size;
    center = box_center;
    return *this;
}

Collider& Collider::set_sphere(float sphere_radius, Vec3 sphere_center) {
    shape = ColliderShape::Sphere;
    radius = sphere_radius;
    center = sphere_center;
    return *this;
}

Collider& Collider::set_mesh(std::shared_ptr<const TriangleMesh> triangles) {
    shape = ColliderShape::Mesh;
    mesh = std::move(triangles);
    // A shape made for the previous triangles must not outlive them here.
    mesh_shape_.reset();
    return *this;
}

Collider& Collider::set_mesh(std::shared_ptr<StaticMeshShape> prepared) {
    set_mesh(prepared ? prepared->mesh() : nullptr);
    // Stored after set_mesh, which would otherwise reset it; a null argument leaves both mesh and
    // shape empty.
    mesh_shape_ = std::move(prepared);
    return *this;
}

Collider& Collider::prepare_mesh() {
    if (shape != ColliderShape::Mesh || !mesh || mesh->indices.size() < 3) return *this;
    // The product of the scales up the chain, as the world reckons it when the collider joins.
    Vec3 scale = object().local_scale();
    for (const SceneObject* p = object().parent(); p; p = p->parent()) scale *= p->local_scale();
    // Mirroring signs are dropped: a scale of -2 under a parent of 3 gives 6.
    scale = glm::abs(scale);
    // Reuses a shape that still fits, so repeated calls start no new work.
    if (!mesh_shape_ || !mesh_shape_->fits(mesh.get(), scale)) mesh_shape_ = StaticMeshShape::start(mesh, scale);
    return *this;
}

void Collider::on_enable() { scene().physics().add(*this); }
void Collider::on_disable() { scene().physics().remove(*this); }

Collider::~Collider() {
    // Covers destruction while still in the world, which would keep a dangling reference.
    if (in_world_) scene().physics().remove(*this);
}

const TypeInfo& Collider::type_info() const {
    static const TypeInfo info = describe<Collider>("Collider")
                                     .field("shape", &Collider::shape, ColliderShape::Mesh)
                                     .field("isTrigger", &Collider::is_trigger)
                                     .field("radius", &Collider::radius)
                                     .field("height", &Collider::height)
                                     .field("friction", &Collider::friction)
                                     .field("restitution", &Collider::restitution);
    return info;
}

}  // namespace splitrace::platform
