/*
 * Fills in Bullet's quantized tree from a mesh in one pass over the triangles and one recursion.
 * `build` makes a quantized leaf per triangle, then three side tables from those leaves, and
 * `build_tree` writes the nodes depth first, asking `splitting_axis` where the centres spread most
 * and `sort_and_split` to part them there. The recursion shares `m_curNodeIndex`, the next free
 * node, and the side tables, which are dropped at the end. Quantization has to be set up before
 * the first box is quantized.
 */
#include "platform/internal/mesh_tree.h"

#include <utility>
#include <BulletCollision/CollisionShapes/btStridingMeshInterface.h>

namespace splitrace::platform {

// Each step below is Bullet's own (btOptimizedBvh::build, btQuantizedBvh::buildTree and its
// helpers), with the same arithmetic in the same order on the same numbers; only what Bullet
// works out again and again is worked out once.

void MeshTree::build(const btStridingMeshInterface& mesh, const btVector3& aabb_min, const btVector3& aabb_max) {
    m_useQuantization = true;
    setQuantizationValues(aabb_min, aabb_max);

    // The leaves: each triangle's box, widened where it is flat, quantized.
    const unsigned char* vertex_base = nullptr;
    const unsigned char* index_base = nullptr;
    int vertex_count = 0, vertex_stride = 0, index_stride = 0, triangle_count = 0;
    PHY_ScalarType vertex_type = PHY_FLOAT, index_type = PHY_INTEGER;
    mesh.getLockedReadOnlyVertexIndexBase(&vertex_base, vertex_count, vertex_type, vertex_stride, &index_base, index_stride,
                                          triangle_count, index_type, 0);
    const btVector3& scaling = mesh.getScaling();
    m_quantizedLeafNodes.resize(0);
    m_quantizedLeafNodes.reserve(triangle_count);
    for (int t = 0; t < triangle_count; ++t) {
        const auto* index = reinterpret_cast<const unsigned int*>(index_base + t * index_stride);
        btVector3 corner[3];
        for (int k = 0; k < 3; ++k) {
            const auto* v = reinterpret_cast<const float*>(vertex_base + index[k] * vertex_stride);
            corner[k].setValue(v[0] * scaling.getX(), v[1] * scaling.getY(), v[2] * scaling.getZ());
        }
        btVector3 low(btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT), btScalar(BT_LARGE_FLOAT));
        btVector3 high(btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT), btScalar(-BT_LARGE_FLOAT));
        for (const btVector3& c : corner) low.setMin(c), high.setMax(c);
        const btScalar min_dimension = btScalar(0.002), min_half_dimension = btScalar(0.001);
        for (int axis = 0; axis < 3; ++axis)
            if (high[axis] - low[axis] < min_dimension) {
                high[axis] = high[axis] + min_half_dimension;
                low[axis] = low[axis] - min_half_dimension;
            }
        btQuantizedBvhNode node;
        // The last argument picks the rounding: 0 takes the low corner down and 1 takes the high
        // corner up, so the quantized box still holds the triangle.
        quantize(&node.m_quantizedAabbMin[0], low, 0);
        quantize(&node.m_quantizedAabbMax[0], high, 1);
        // Leaves are pushed in triangle order, so leaf i is triangle i. A value of zero or more
        // also marks the node as a leaf, since inner nodes store a negative escape index here.
        node.m_escapeIndexOrTriangleIndex = t;  // part 0
        m_quantizedLeafNodes.push_back(node);
    }
    mesh.unLockReadOnlyVertexBase(0);

    const int leaves = m_quantizedLeafNodes.size();
    order_.resize(leaves);
    centres_.resize(leaves);
    boxes_.resize(leaves);
    for (int i = 0; i < leaves; ++i) {
        // These corners come back out of the 16-bit form, not from the triangle's floats. Centres
        // taken from the exact corners could fall on the other side of a mean and change the tree.
        const btVector3 low = getAabbMin(i), high = getAabbMax(i);
        order_[i] = i;
        centres_[i] = btScalar(0.5) * (high + low);
        quantize(boxes_[i].min, low, 0);
        quantize(boxes_[i].max, high, 1);
    }
    // n leaves make 2n - 1 nodes. Sizing the array before the recursion also keeps references to
    // its nodes valid, as it never grows during it.
    m_quantizedContiguousNodes.resize(2 * leaves);
    m_curNodeIndex = 0;
    if (leaves > 0) build_tree(0, leaves);

    // A tree smaller than a subtree still needs the one header.
    if (!m_SubtreeHeaders.size()) {
        btBvhSubtreeInfo& subtree = m_SubtreeHeaders.expand();
        subtree.setAabbFromQuantizeNode(m_quantizedContiguousNodes[0]);
        subtree.m_rootNodeIndex = 0;
        // A leaf has its triangle index where an inner node has its escape index, so its size of 1
        // has to be given outright.
        subtree.m_subtreeSize =
            m_quantizedContiguousNodes[0].isLeafNode() ? 1 : m_quantizedContiguousNodes[0].getEscapeIndex();
    }
    m_subtreeHeaderCount = m_SubtreeHeaders.size();
    m_quantizedLeafNodes.clear();
    m_leafNodes.clear();
    order_.clear();
    centres_.clear();
    boxes_.clear();
}

MeshTree::Box MeshTree::build_tree(int start, int end) {
    const int count = end - start;
    const int here = m_curNodeIndex;
    if (count == 1) {
        assignInternalNodeFromLeafNode(m_curNodeIndex, order_[start]);
        m_curNodeIndex++;
        // `boxes_` goes by leaf, not by place: if `order_[2]` is 7, the box for place 2 is
        // `boxes_[7]`.
        return boxes_[order_[start]];
    }
    btVector3 means;
    const int axis = splitting_axis(start, end, means);
    const int split = sort_and_split(start, end, axis, means);
    const int internal = m_curNodeIndex;
    m_curNodeIndex++;
    const int left = m_curNodeIndex;
    const Box left_box = build_tree(start, split);
    const int right = m_curNodeIndex;
    const Box right_box = build_tree(split, end);
    // The node's box starts inside out and takes in each leaf's: its children's boxes hold them.
    setInternalNodeAabbMin(internal, m_bvhAabbMax);
    setInternalNodeAabbMax(internal, m_bvhAabbMin);
    btQuantizedBvhNode& node = m_quantizedContiguousNodes[internal];
    for (const Box& box : {left_box, right_box})
        for (int k = 0; k < 3; ++k) {
            if (node.m_quantizedAabbMin[k] > box.min[k]) node.m_quantizedAabbMin[k] = box.min[k];
            if (node.m_quantizedAabbMax[k] < box.max[k]) node.m_quantizedAabbMax[k] = box.max[k];
        }
    // The count of nodes in this subtree, itself included, which is how far a walk jumps to skip
    // it. Over three leaves it is 5.
    const int escape = m_curNodeIndex - here;
    if (escape * int(sizeof(btQuantizedBvhNode)) > MAX_SUBTREE_SIZE_IN_BYTES) updateSubtreeHeaders(left, right);
    setInternalNodeEscapeIndex(internal, escape);
    Box box;
    for (int k = 0; k < 3; ++k) box.min[k] = node.m_quantizedAabbMin[k], box.max[k] = node.m_quantizedAabbMax[k];
    return box;
}

int MeshTree::splitting_axis(int start, int end, btVector3& means) const {
    const int count = end - start;
    means.setValue(btScalar(0.), btScalar(0.), btScalar(0.));
    btVector3 variance(btScalar(0.), btScalar(0.), btScalar(0.));
    for (int i = start; i < end; ++i) means += centres_[i];
    means *= (btScalar(1.) / btScalar(count));
    for (int i = start; i < end; ++i) {
        btVector3 diff2 = centres_[i] - means;
        diff2 = diff2 * diff2;
        variance += diff2;
    }
    // `count` is at least 2 here, because `build_tree` returns on a single leaf before asking for
    // an axis; with 1 this would divide by zero.
    variance *= (btScalar(1.) / (btScalar(count) - 1));
    return variance.maxAxis();
}

// Bullet works the mean out again here, the same sum in the same order: it is the one above.
int MeshTree::sort_and_split(int start, int end, int axis, const btVector3& means) {
    const int count = end - start;
    int split = start;
    const btScalar value = means[axis];
    // Those above the mean first.
    for (int i = start; i < end; ++i)
        if (centres_[i][axis] > value) {
            // Places from `start` up to `split` hold the centres above the mean. Both arrays swap
            // together so that a place's centre stays that of its leaf.
            std::swap(order_[i], order_[split]);
            std::swap(centres_[i], centres_[split]);
            ++split;
        }
    // A lopsided split falls back to the middle, so the tree stays shallow.
    const int balanced = count / 3;
    // With 12 leaves, `balanced` is 4 and only 5 or 6 on the left is kept; anything else becomes
    // 6. Equal centres leave `split` at `start` and also end up here, so neither side is ever
    // empty and the recursion ends.
    if (split <= start + balanced || split >= end - 1 - balanced) split = start + (count >> 1);
    return split;
}

}  // namespace splitrace::platform
