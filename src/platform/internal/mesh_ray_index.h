// Short rays into a static triangle mesh without walking its whole tree. Bullet answers a ray into a
// btBvhTriangleMeshShape by walking the mesh's quantized tree from the root, a hundred nodes and more
// for a wheel's ray that meets two triangles; on a race track that walk was a third of a physics
// step. This index keeps, for each cell of a grid laid over the tree's leaves, the leaves whose
// boxes reach into the cell, and puts only those to the walk's tests.
//
// The answer is Bullet's to the bit. The whole walk hands a leaf's triangle on exactly when the
// leaf's own box passes its two tests (the quantized box against the ray's, then the ray against
// the box): a parent's box holds its children's, so a parent passes whatever its children pass.
// Here every leaf whose box can meet the ray's box is a candidate, each is put to the same two
// tests, worked out with the same operations on the same numbers as Bullet's walk, and those that
// pass are handed on in the tree's order, the walk's, so that ties between triangles fall the same
// way. The triangle test itself stays Bullet's. Engine side (physics_world.cpp); main thread only.
#pragma once

#include <cstddef>
#include <span>
#include <vector>

class btBvhTriangleMeshShape;
class btQuantizedBvh;
class btTriangleCallback;
class btVector3;

namespace splitrace::platform {

class MeshRayIndex {
public:
    // Indexes the leaves of the shape's tree; the shape must outlive the index and never change.
    explicit MeshRayIndex(const btBvhTriangleMeshShape& shape);

    // False when the shape's tree is not quantized, holds nothing or its mesh is not one this
    // index reads: ask Bullet's own walk.
    bool usable() const { return usable_; }

    // Hands `callback` the triangle of every leaf the ray from `from` to `to` (in the mesh's own
    // axes) reaches, as btBvhTriangleMeshShape::performRaycast does.
    void ray_cast(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const;
    // The same for several rays, each with a callback of its own: every ray's callback is handed
    // the same triangles in the same order as above. Worked out stage by stage across the rays (a
    // car's wheels), since one ray's sums wait on each other and those of different rays do not.
    struct Cast {
        btTriangleCallback* callback;
        const btVector3* from;
        const btVector3* to;
    };
    void ray_cast(std::span<const Cast> casts) const;

    // How many grid cells the index keeps.
    std::size_t cell_count() const { return cells_[0] * cells_[1]; }

private:
    // The vertices and indices of one part of the mesh, as Bullet's mesh interface hands them out.
    struct Part {
        const unsigned char* vertices = nullptr;
        int vertex_stride = 0;
        bool double_vertices = false;
        const unsigned char* indices = nullptr;
        int index_stride = 0;
        int index_type = 0;  // PHY_ScalarType
    };
    void hand_on(btTriangleCallback& callback, int part, int triangle) const;
    struct Walk;  // a ray's set-up, as the tree's own walk works it out
    void set_up(Walk& walk, const btVector3& from, const btVector3& to) const;
    bool too_wide(const Walk& walk) const;  // for the index: Bullet walks the whole tree instead
    void walk_tree(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const;
    // Calls `pass(node)` for every candidate leaf that passes the walk's two tests, in node order.
    template <class Pass>
    void for_each_passing(const Walk& walk, Pass pass) const;

    const btQuantizedBvh* tree_ = nullptr;
    int node_count_ = 0;
    bool usable_ = false;
    std::vector<Part> parts_;
    float scaling_[3] = {1.0f, 1.0f, 1.0f};
    int axis_[2] = {0, 2};           // the grid's two axes: the tree's widest
    int origin_[2] = {0, 0};         // quantized coordinate of the grid's first cell edge
    int cell_size_[2] = {1, 1};      // quanta a cell
    std::size_t cells_[2] = {0, 0};  // cells along each axis
    std::vector<unsigned> first_;    // per cell, its first entry in leaves_; one more at the end
    std::vector<int> leaves_;        // node indices of each cell's leaves, ascending
};

}  // namespace splitrace::platform
