// The physics side of a static triangle mesh: Bullet's copy of its triangles, scaled, and the
// bounding-volume tree it searches them by. The tree of a track's ground takes a millisecond or more
// to build, most of what opening a race scene costs, so a scene build can start it on a worker
// thread as soon as the triangles exist (Collider::prepare_mesh) and go on meanwhile; the physics
// world takes it when the collider joins, waiting for the worker if need be. The same triangles
// make the same tree wherever it is built. Engine side, platform/ only; made and used on the main
// thread, the worker touches nothing but its own shape.
#pragma once

#include <future>
#include <memory>

#include "platform/math.h"

class btCollisionShape;

namespace splitrace::platform {

struct TriangleMesh;

class StaticMeshShape {
public:
    // Builds the shape at once. `mesh` holds whole triangles, every index below its vertex count.
    StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale);
    // Starts building on a worker thread (or, where none can be had, at the first shape()).
    static std::shared_ptr<StaticMeshShape> start(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale);
    ~StaticMeshShape();  // waits for a worker still building
    StaticMeshShape(const StaticMeshShape&) = delete;
    StaticMeshShape& operator=(const StaticMeshShape&) = delete;

    // What it was made from: it stands for that mesh at that scale only.
    const TriangleMesh* mesh() const { return mesh_.get(); }
    Vec3 scale() const { return scale_; }
    bool fits(const TriangleMesh* mesh, Vec3 scale) const { return mesh == mesh_.get() && scale == scale_; }

    // The finished shape, once the worker is done; a failure of the build (memory) is thrown here.
    btCollisionShape& shape();

private:
    struct Parts;
    StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale, bool build_now);
    void build();

    std::shared_ptr<const TriangleMesh> mesh_;
    Vec3 scale_;
    std::unique_ptr<Parts> parts_;
    std::future<void> pending_;  // last: destroyed first, so the worker is done before the parts go
};

}  // namespace splitrace::platform
