#include "platform/static_mesh_shape.h"

#include <limits>
#include <new>
#include <utility>
#include <vector>
#include <BulletCollision/CollisionShapes/btBvhTriangleMeshShape.h>
#include <BulletCollision/CollisionShapes/btTriangleIndexVertexArray.h>

#include "platform/bullet_heap.h"
#include "platform/collider.h"
#include "platform/worker.h"

namespace splitrace::platform {

struct StaticMeshShape::Parts {
    std::vector<float> vertices;  // x, y, z of each, scaled
    std::vector<int> indices;
    std::unique_ptr<btTriangleIndexVertexArray> array;  // Bullet's view of the two lists above
    std::unique_ptr<btBvhTriangleMeshShape> shape;
};

StaticMeshShape::StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale)
    : StaticMeshShape(std::move(mesh), scale, true) {}

StaticMeshShape::StaticMeshShape(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale, bool build_now)
    : mesh_(std::move(mesh)), scale_(scale), parts_(std::make_unique<Parts>()) {
    // Before the worker allocates: every block Bullet ever frees must come from the one heap.
    install_bullet_heap();
    if (build_now) build();
}

std::shared_ptr<StaticMeshShape> StaticMeshShape::start(std::shared_ptr<const TriangleMesh> mesh, Vec3 scale) {
    std::shared_ptr<StaticMeshShape> made(new StaticMeshShape(std::move(mesh), scale, false));
    made->pending_ = on_worker([shape = made.get()] { shape->build(); });
    return made;
}

StaticMeshShape::~StaticMeshShape() = default;

void StaticMeshShape::build() {
    Parts& p = *parts_;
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
    if (!p.indices.empty()) p.array->setPremadeAabb(low, high);
    p.shape = std::make_unique<btBvhTriangleMeshShape>(p.array.get(), true);
}

btCollisionShape& StaticMeshShape::shape() {
    if (pending_.valid()) pending_.get();
    if (!parts_->shape) throw std::bad_alloc();  // its build failed, and said so at the first call
    return *parts_->shape;
}

}  // namespace splitrace::platform
