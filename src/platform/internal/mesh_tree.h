// Bullet's quantized bounding-volume tree over a static triangle mesh, built the way Bullet builds
// it, node for node and bit for bit, but several times faster. Bullet's own build works every
// triangle's box out of its 16-bit form again at each of the tree's dozen levels, three times a
// level, and moves whole leaves as it sorts them; this one works each box out once, sorts indices,
// and makes a node's box the union of its children's. For a track's ground that was a millisecond
// of every race scene's first open. tests/platform checks the trees against Bullet's own. Engine
// side, platform/ only; any thread, one tree per thread at a time.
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
    struct Box {
        unsigned short min[3], max[3];
    };
    // Builds the node at m_curNodeIndex over the leaves at [start, end) and below it; gives its
    // box, the union of its leaves' (ints: in any order the same).
    Box build_tree(int start, int end);
    // The axis of most spread of the leaves' centres, and their mean.
    int splitting_axis(int start, int end, btVector3& means) const;
    int sort_and_split(int start, int end, int axis, const btVector3& means);

    // Per place in the leaves' order as Bullet sorts them: which leaf is there, and its box's
    // centre. The leaves themselves stay put; only these move.
    btAlignedObjectArray<int> order_;
    btAlignedObjectArray<btVector3> centres_;
    // Per leaf: its box quantized again, as Bullet works it out each time it looks at the leaf.
    btAlignedObjectArray<Box> boxes_;
};

}  // namespace splitrace::platform
