// The physics side of a static triangle mesh: Bullet's copy of its triangles, scaled, and the
// bounding-volume tree it searches them by. The tree of a track's ground takes a millisecond or more
// to build, most of what opening a race scene costs, so a scene build can start it on a worker
// thread as soon as it knows the triangles (Collider::prepare_mesh), or even have the worker work
// the triangles out first, and go on meanwhile; the physics world takes the shape when the collider
// joins, waiting for the worker if need be. A worker goes on to the index that wheel rays search
// the shape by, which the first physics step would otherwise make. The same triangles make the same tree wherever it is
// built. Made and used on the main thread; the worker touches nothing but its own shape and mesh.
#pragma once

#include <functional>
#include <memory>

#include "platform/math.h"
#include "platform/worker.h"

class btCollisionShape;

namespace splitrace::platform {

class MeshRayIndex;
struct TriangleMesh;

class StaticMeshShape {
public:
    // Builds the shape at once. `mesh` holds whole triangles, every index below its vertex count.
    StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale);
    // Starts building on a worker thread (or, where none can be had, when first asked for).
    static std::shared_ptr<StaticMeshShape> start(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale);
    // The same for triangles that take a while to work out themselves: the worker makes them with
    // `make_mesh` first. It must read only what stays unchanged until mesh() or shape() returns.
    static std::shared_ptr<StaticMeshShape> start(std::function<TriangleMesh()> make_mesh, Vec3 scale);
    ~StaticMeshShape();  // waits for a worker still building
    StaticMeshShape(const StaticMeshShape&) = delete;
    StaticMeshShape& operator=(const StaticMeshShape&) = delete;

    // What it stands for: that mesh (once made; this waits for it) at that scale only.
    const std::shared_ptr<const TriangleMesh>& mesh();
    Vec3 scale() const { return scale_; }
    bool fits(const TriangleMesh* mesh, Vec3 scale) { return mesh == this->mesh().get() && scale == scale_; }

    // The finished shape, once the worker is done; a failure of the build (memory) is thrown here,
    // as is one of making the mesh, which mesh() throws too.
    btCollisionShape& shape();
    // The index that rays into the shape search it by (made by the worker after the shape, else
    // here when first asked for), or null where it cannot be used or made: ask Bullet's own walk.
    const MeshRayIndex* ray_index();

private:
    struct BulletSide;
    StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale, bool build_now);
    void build();
    void build_ray_index();

    std::shared_ptr<const TriangleMesh> mesh_;  // written by the mesh's job, if it has one
    Vec3 scale_;
    std::unique_ptr<BulletSide> bullet_;
    std::unique_ptr<MeshRayIndex> ray_index_;
    bool ray_index_tried_ = false;  // written with ray_index_, by the index's maker
    // The making of the ray index, the shape and the mesh, when a worker does them: a job each, so
    // that mesh() waits for the mesh only and shape() not for the index; the worker goes on from
    // one to the next. Last, in the reverse of that order: destroyed first, a worker done with
    // them before the jobs it goes on to and the rest go.
    std::unique_ptr<Job<void>> index_job_;
    std::unique_ptr<Job<void>> shape_job_;
    std::unique_ptr<Job<void>> mesh_job_;
};

}  // namespace splitrace::platform
