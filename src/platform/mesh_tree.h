// Bullet's quantized bounding-volume tree over a static triangle mesh, built the way Bullet builds
// it, node for node and bit for bit, but about four times faster. Bullet's own build works every
// triangle's box out of its 16-bit form again at each of the tree's dozen levels, three times a
// level; this one works each out once and keeps it. For a track's ground that was a millisecond of
// every race scene's first open. tests/platform checks the trees against Bullet's own. Engine side,
// platform/ only; any thread, one tree per thread at a time.
#pragma once

#include <BulletCollision/CollisionShapes/btOptimizedBvh.h>

class btStridingMeshInterface;

namespace splitrace::platform {

class MeshTree : public btOptimizedBvh {
public:
    // The tree of the mesh's triangles (one part, 32-bit indices, float vertices) in the box
    // [aabb_min, aabb_max] round them, as btOptimizedBvh::build makes it with quantization on.
    void build(const btStridingMeshInterface& mesh, const btVector3& aabb_min, const btVector3& aabb_max);

private:
    void build_tree(int start, int end);
    int splitting_axis(int start, int end) const;
    int sort_and_split(int start, int end, int axis);
    void swap_leaves(int a, int b);

    // Per leaf, kept in the leaves' order: its box's centre and its box quantized again, the
    // numbers Bullet works out from the leaf each time it looks at it.
    btAlignedObjectArray<btVector3> centres_;
    struct Box {
        unsigned short min[3], max[3];
    };
    btAlignedObjectArray<Box> boxes_;
};

}  // namespace splitrace::platform
