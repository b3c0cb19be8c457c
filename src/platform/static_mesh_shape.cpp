#include "platform/static_mesh_shape.h"

#include <limits>
#include <new>
#include <utility>
#include <vector>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/internal/bullet_heap.h"
#include "platform/collider.h"
#include "platform/internal/mesh_ray_index.h"
#include "platform/internal/mesh_tree.h"

namespace splitrace::platform {

struct StaticMeshShape::BulletSide {
    std::vector<float> vertices;  // x, y, z of each, scaled
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;  // Bullet's view of the two lists above
    std::unique_ptr<MeshTree> tree;  // the shape's, not owned by it
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

StaticMeshShape::StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale)
    : StaticMeshShape(std::move(mesh), scale, true) {}

StaticMeshShape::StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale, bool build_now)
    : mesh_(std::move(mesh)), scale_(scale), bullet_(std::make_unique<BulletSide>()) {
    // Before the worker allocates: every block Bullet ever frees must come from the one heap.
    install_bullet_heap();
    if (build_now) build();
}

std::shared_ptr<StaticMeshShape> StaticMeshShape::start(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale) {
    std::shared_ptr<StaticMeshShape> made(new StaticMeshShape(std::move(mesh), scale, false));
    StaticMeshShape* shape = made.get();
    shape->shape_job_ = std::make_unique<Job<void>>([shape] { shape->build(); }, Job<void>::Start::when_asked);
    shape->index_job_ = std::make_unique<Job<void>>([shape] { shape->build_ray_index(); }, Job<void>::Start::when_asked);
    shape->shape_job_->start_worker([shape] { shape->index_job_->run_here(); });
    return made;
}

std::shared_ptr<StaticMeshShape> StaticMeshShape::start(std::function<TriangleMesh()> make_mesh, Vec3 scale) {
    std::shared_ptr<StaticMeshShape> made(new StaticMeshShape(nullptr, scale, false));
    StaticMeshShape* shape = made.get();
    // One worker: the mesh, then straight on to the shape. Whoever needs either first and finds it
    // not begun does it instead.
    shape->shape_job_ = std::make_unique<Job<void>>(
        [shape] {
            shape->mesh_job_->get();
            shape->build();
        },
        Job<void>::Start::when_asked);
    shape->index_job_ = std::make_unique<Job<void>>(
        [shape] {
            shape->shape_job_->get();
            shape->build_ray_index();
        },
        Job<void>::Start::when_asked);
    shape->mesh_job_ = std::make_unique<Job<void>>(
        [shape, make = std::move(make_mesh)] { shape->mesh_ = std::make_shared<const TriangleMesh>(make()); },
        Job<void>::Start::when_asked);
    // Every job in place before the worker can look for any.
    shape->mesh_job_->start_worker([shape] {
        shape->shape_job_->run_here();
        shape->index_job_->run_here();
    });
    return made;
}

StaticMeshShape::~StaticMeshShape() = default;

const std::shared_ptr<const TriangleMesh>& StaticMeshShape::mesh() {
    if (mesh_job_) mesh_job_->get();
    return mesh_;
}

void StaticMeshShape::build() {
    BulletSide& p = *bullet_;
    const TriangleMesh& m = *mesh_;
    p.vertices.reserve(3 * m.vertices.size());
    for (Vec3 v : m.vertices) {
        const Vec3 s = v * scale_;
        p.vertices.insert(p.vertices.end(), {s.x, s.y, s.z});
    }
    p.indices.assign(m.indices.begin(), m.indices.end() - static_cast<std::ptrdiff_t>(m.indices.size() % 3));
    p.array = std::make_unique<btTriangleIndexVertexArray>(
        static_cast<int>(p.indices.size() / 3), p.indices.data(), static_cast<int>(3 * sizeof(int)),
        static_cast<int>(p.vertices.size() / 3), p.vertices.data(), static_cast<int>(3 * sizeof(float)));
    // The box round the triangles' corners, given: left to find it, Bullet walks every triangle six
    // times, once per side, and comes to these very numbers (the extreme coordinates), so the tree
    // it builds from the box is the same.
    constexpr float far = std::numeric_limits<float>::max();
    btVector3 low(far, far, far), high(-far, -far, -far);
    for (int i : p.indices) {
        const float* v = &p.vertices[3 * static_cast<std::size_t>(i)];
        const btVector3 corner(v[0], v[1], v[2]);
        low.setMin(corner);
        high.setMax(corner);
    }
    if (p.indices.empty()) {
        p.shape = std::make_unique<btBvhTriangleMeshShape>(p.array.get(), true);
        return;
    }
    p.array->setPremadeAabb(low, high);
    // The tree Bullet would build from the shape's box, built faster.
    p.shape = std::make_unique<btBvhTriangleMeshShape>(p.array.get(), true, false);
    p.tree = std::make_unique<MeshTree>();
    p.tree->build(*p.array, p.shape->getLocalAabbMin(), p.shape->getLocalAabbMax());
    p.shape->setOptimizedBvh(p.tree.get());
}

void StaticMeshShape::build_ray_index() {
    ray_index_tried_ = true;
    if (!bullet_->shape) return;
    try {
        ray_index_ = std::make_unique<MeshRayIndex>(*bullet_->shape);
    } catch (const std::bad_alloc&) {  // rays walk Bullet's tree instead, to the same answers
    }
}

const MeshRayIndex* StaticMeshShape::ray_index() {
    shape();
    if (index_job_) index_job_->get();
    if (!ray_index_tried_) build_ray_index();
    return ray_index_ && ray_index_->usable() ? ray_index_.get() : nullptr;
}

btCollisionShape& StaticMeshShape::shape() {
    if (shape_job_) shape_job_->get();
    if (!bullet_->shape) throw std::bad_alloc();  // its build failed, and said so at the first call
    return *bullet_->shape;
}

}  // namespace splitrace::platform
