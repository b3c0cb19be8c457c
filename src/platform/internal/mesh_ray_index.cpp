/*
 * Casts rays against a Bullet triangle mesh by looking up the tree's leaves in a flat grid instead
 * of walking the whole tree. The constructor lays cells across the mesh's two widest axes and
 * lists the leaves over each cell. A cast finds the cells its box reaches, merges their lists,
 * tests the candidates' bounds and hands the passing triangles to the callback; a ray over too
 * many cells takes the tree's own walk. The index borrows the tree and the vertex and index
 * arrays, so these must outlive it and stay unchanged.
 */
#include "platform/internal/mesh_ray_index.h"

#include <algorithm>
#include <array>
#include <btBulletCollisionCommon.h>

namespace splitrace::platform {

namespace {

// Bullet keeps the tree's walk and its node count to itself; a derived class may name them, and so
// hands them out.
struct TreeAccess : btQuantizedBvh {
    // The member pointer is named through the derived class but has the base's type, so it applies
    // to a plain btQuantizedBvh without a cast.
    static int node_count(const btQuantizedBvh& tree) { return tree.*(&TreeAccess::m_curNodeIndex); }
    static const QuantizedNodeArray& nodes(const btQuantizedBvh& tree) {
        return tree.*(&TreeAccess::m_quantizedContiguousNodes);
    }
    static void walk(const btQuantizedBvh& tree, btNodeOverlapCallback* callback, const btVector3& from,
                     const btVector3& to, int begin, int end) {
        // A ray is a box cast with no box: what reportRayOverlappingNodex passes.
        const btVector3 none(0.0f, 0.0f, 0.0f);
        (tree.*(&TreeAccess::walkStacklessQuantizedTreeAgainstRay))(callback, from, to, none, none, begin, end);
    }
};

// A ray whose box spans more cells than this is left to Bullet's walk of the whole tree.
constexpr std::size_t most_cells = 4;
// A cell is about half a leaf wide, so most cells hold the few leaves over them, and no more than
// this many across the mesh, so a big mesh costs a few tens of kilobytes.
constexpr int leaves_across_cell = 2;
constexpr std::size_t most_cells_along = 128;

}  // namespace

// Only a build that reaches its last line sets usable_. Each early return leaves an index whose
// ray_cast hands on nothing, so a caller needs another way to cast in that case.
MeshRayIndex::MeshRayIndex(const btBvhTriangleMeshShape& shape) {
    auto& mesh_shape = const_cast<btBvhTriangleMeshShape&>(shape);  // Bullet's getters are not const
    btOptimizedBvh* tree = mesh_shape.getOptimizedBvh();
    const btStridingMeshInterface* mesh = shape.getMeshInterface();
    if (!tree || !mesh || !tree->isQuantized()) return;
    tree_ = tree;
    node_count_ = TreeAccess::node_count(*tree);
    const auto& nodes = TreeAccess::nodes(*tree);
    if (node_count_ <= 0 || node_count_ > nodes.size()) return;

    // Each part's arrays, fetched once: Bullet fetches them for every triangle, and an indexed mesh
    // hands out the same ones each time.
    for (int i = 0; i < mesh->getNumSubParts(); ++i) {
        Part part;
        const unsigned char* vertices;
        int vertex_count, face_count;
        PHY_ScalarType vertex_type, index_type;
        mesh->getLockedReadOnlyVertexIndexBase(&vertices, vertex_count, vertex_type, part.vertex_stride, &part.indices,
                                               part.index_stride, face_count, index_type, i);
        mesh->unLockReadOnlyVertexBase(i);
        part.vertices = vertices;
        part.double_vertices = vertex_type == PHY_DOUBLE;
        part.index_type = index_type;
        // These are the types hand_on can read. One part of another type gives up the whole index,
        // since a grid lacking that part's triangles would miss hits.
        if ((vertex_type != PHY_FLOAT && vertex_type != PHY_DOUBLE) ||
            (index_type != PHY_INTEGER && index_type != PHY_SHORT && index_type != PHY_UCHAR))
            return;
        parts_.push_back(part);
    }
    // Taken once here, so a scaling given to the mesh later does not reach hand_on.
    for (int a = 0; a < 3; ++a) scaling_[a] = mesh->getScaling()[a];

    // The grid lies across the root's two widest axes, with cells about half a leaf wide.
    const btQuantizedBvhNode& root = nodes[0];
    std::array<int, 3> extent{};
    // Extents are in the tree's quanta with both ends included, hence the 1: a box from 10 to 14
    // spans 5.
    for (int a = 0; a < 3; ++a) extent[a] = int(root.m_quantizedAabbMax[a]) - int(root.m_quantizedAabbMin[a]) + 1;
    std::array<int, 3> order{0, 1, 2};
    // The widest axes come first, and the stable sort lets the lower axis win a tie. Extents of
    // 900, 40 and 700 give the order 0, 2, 1, so the grid lies across axes 0 and 2.
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return extent[a] > extent[b]; });
    axis_[0] = std::min(order[0], order[1]);
    axis_[1] = std::max(order[0], order[1]);
    double leaf_extent[2] = {0.0, 0.0};
    std::size_t leaf_count = 0;
    for (int i = 0; i < node_count_; ++i) {
        const btQuantizedBvhNode& n = nodes[i];
        if (!n.isLeafNode()) continue;
        // hand_on indexes parts_ by this id without a check, so a leaf naming a part that was not
        // fetched ends the build.
        if (n.getPartId() >= int(parts_.size())) return;
        ++leaf_count;
        for (int k = 0; k < 2; ++k)
            leaf_extent[k] += n.m_quantizedAabbMax[axis_[k]] - n.m_quantizedAabbMin[axis_[k]] + 1;
    }
    if (leaf_count == 0) return;
    for (int k = 0; k < 2; ++k) {
        origin_[k] = root.m_quantizedAabbMin[axis_[k]];
        const int span = extent[axis_[k]];
        // Half the mean leaf size, but at least 1, since the size is divided by later.
        const int leaf_size = std::max(1, int(leaf_extent[k] / double(leaf_count) / leaves_across_cell));
        // The smallest cell size that keeps the axis within most_cells_along cells, rounded up. A
        // span of 60000 gives 469, and 60000 quanta in cells of 469 make 128 cells.
        const int fewest = int((std::size_t(span) + most_cells_along - 1) / most_cells_along);
        cell_size_[k] = std::max(leaf_size, fewest);
        cells_[k] = std::size_t((span + cell_size_[k] - 1) / cell_size_[k]);
    }

    // Each cell's leaves, in node order: counted, then placed.
    const auto cells_of = [&](const btQuantizedBvhNode& n, int k) {
        // The last quantum the grid covers, which may lie beyond the root's box because the cell
        // count is rounded up. Clamping to it keeps the cell numbers below cells_[k].
        const int last = int(cells_[k]) * cell_size_[k] - 1;
        const int lo = std::clamp(int(n.m_quantizedAabbMin[axis_[k]]) - origin_[k], 0, last);
        const int hi = std::clamp(int(n.m_quantizedAabbMax[axis_[k]]) - origin_[k], 0, last);
        return std::array<std::size_t, 2>{std::size_t(lo / cell_size_[k]), std::size_t(hi / cell_size_[k])};
    };
    const auto for_each_cell = [&](const btQuantizedBvhNode& n, auto visit) {
        const auto across = cells_of(n, 0), along = cells_of(n, 1);
        for (std::size_t x = across[0]; x <= across[1]; ++x)
            for (std::size_t y = along[0]; y <= along[1]; ++y) visit(x * cells_[1] + y);
    };
    // Counts go one place to the right, so that the running sum turns them into start offsets.
    // Counts of 2, 0 and 3 are stored as 0, 2, 0, 3 and become 0, 2, 2, 5; cell c then owns the
    // entries from first_[c] up to first_[c + 1].
    first_.assign(cell_count() + 1, 0);
    for (int i = 0; i < node_count_; ++i)
        if (nodes[i].isLeafNode()) for_each_cell(nodes[i], [&](std::size_t cell) { ++first_[cell + 1]; });
    for (std::size_t c = 1; c < first_.size(); ++c) first_[c] += first_[c - 1];
    leaves_.assign(first_.back(), 0);
    // A moving write position for each cell, copied so that first_ keeps the starts. Nodes are
    // visited in rising order, which leaves each cell's list sorted; the merge in for_each_passing
    // depends on that.
    std::vector<unsigned> placed(first_.begin(), first_.end() - 1);
    for (int i = 0; i < node_count_; ++i)
        if (nodes[i].isLeafNode()) for_each_cell(nodes[i], [&](std::size_t cell) { leaves_[placed[cell]++] = i; });
    usable_ = true;
}

// The leaf's triangle, fetched and scaled as btBvhTriangleMeshShape::performRaycast fetches it.
void MeshRayIndex::hand_on(btTriangleCallback& callback, int part_id, int triangle_index) const {
    const Part& part = parts_[std::size_t(part_id)];
    const unsigned char* indices = part.indices + triangle_index * part.index_stride;
    btVector3 triangle[3];
    for (int j = 2; j >= 0; --j) {
        const int vertex = part.index_type == PHY_SHORT   ? reinterpret_cast<const unsigned short*>(indices)[j]
                           : part.index_type == PHY_INTEGER ? int(reinterpret_cast<const unsigned int*>(indices)[j])
                                                            : indices[j];
        if (part.double_vertices) {
            const auto* v = reinterpret_cast<const double*>(part.vertices + vertex * part.vertex_stride);
            triangle[j] = btVector3(btScalar(v[0]) * scaling_[0], btScalar(v[1]) * scaling_[1], btScalar(v[2]) * scaling_[2]);
        } else {
            const auto* v = reinterpret_cast<const float*>(part.vertices + vertex * part.vertex_stride);
            triangle[j] = btVector3(v[0] * scaling_[0], v[1] * scaling_[1], v[2] * scaling_[2]);
        }
    }
    callback.processTriangle(triangle, part_id, triangle_index);
}

// The walk's own set-up (btQuantizedBvh::walkStacklessQuantizedTreeAgainstRay), step for step: the
// ray's direction, its length along it, the direction's inverse and signs, the ray's box in the
// tree's quanta; and the cells that box reaches.
struct MeshRayIndex::Walk {
    btVector3 from, inverse;
    btScalar lambda_max = 0.0f;
    unsigned int sign[3] = {0, 0, 0};
    unsigned short q_low[3] = {0, 0, 0}, q_high[3] = {0, 0, 0};
    std::size_t from_cell[2] = {0, 0}, to_cell[2] = {0, 0};
};

void MeshRayIndex::set_up(Walk& w, const btVector3& from, const btVector3& to) const {
    w.from = from;
    btVector3 direction = to - from;
    direction.safeNormalize();
    // With a unit direction this is the ray's length, the limit for the bounds test in
    // for_each_passing.
    w.lambda_max = direction.dot(to - from);
    // A zero component gets a huge inverse instead of a division by zero, so a ray parallel to an
    // axis can still be tested.
    for (int a = 0; a < 3; ++a)
        direction[a] = direction[a] == btScalar(0.0) ? btScalar(BT_LARGE_FLOAT) : btScalar(1.0) / direction[a];
    w.inverse = direction;
    // Tells btRayAabb2 which of the two bounds the ray meets first on each axis.
    for (int a = 0; a < 3; ++a) w.sign[a] = direction[a] < 0.0;
    const btVector3 no_box(0.0f, 0.0f, 0.0f);
    btVector3 low = from, high = from;
    low.setMin(to);
    high.setMax(to);
    low += no_box;
    high += no_box;
    // The last argument picks the rounding: the low corner goes down and the high corner up, so
    // the quantized box never shrinks below the ray's own.
    tree_->quantizeWithClamp(w.q_low, low, 0);
    tree_->quantizeWithClamp(w.q_high, high, 1);
    for (int k = 0; k < 2; ++k) {
        // The same origin, clamp and division as for the leaves in the constructor. They must stay
        // alike, or a ray and a leaf that overlap could land in different cells and the hit would
        // be lost.
        const int last = int(cells_[k]) * cell_size_[k] - 1;
        w.from_cell[k] = std::size_t(std::clamp(int(w.q_low[axis_[k]]) - origin_[k], 0, last) / cell_size_[k]);
        w.to_cell[k] = std::size_t(std::clamp(int(w.q_high[axis_[k]]) - origin_[k], 0, last) / cell_size_[k]);
    }
}

bool MeshRayIndex::too_wide(const Walk& w) const {
    // Both ends of each range count: 2 by 2 cells make 4 and pass, 3 by 2 make 6 and go to the
    // tree's walk.
    return (w.to_cell[0] - w.from_cell[0] + 1) * (w.to_cell[1] - w.from_cell[1] + 1) > most_cells;
}

void MeshRayIndex::walk_tree(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const {
    struct Fetch : btNodeOverlapCallback {
        Fetch(const MeshRayIndex& i, btTriangleCallback& c) : index(i), callback(c) {}
        void processNode(int part, int triangle) override { index.hand_on(callback, part, triangle); }
        const MeshRayIndex& index;
        btTriangleCallback& callback;
    };
    Fetch fetch(*this, callback);
    TreeAccess::walk(*tree_, &fetch, from, to, 0, node_count_);
}

template <class Pass>
void MeshRayIndex::for_each_passing(const Walk& w, Pass pass) const {
    const auto& nodes = TreeAccess::nodes(*tree_);
    const btVector3 no_box(0.0f, 0.0f, 0.0f);
    // The candidates of the cells the ray's box reaches, in node order, each once.
    const auto test = [&](int leaf) {
        const btQuantizedBvhNode& n = nodes[leaf];
        // Sharing a cell does not mean overlapping, and the grid ignores the third axis. This
        // integer test drops such leaves before the costlier unquantizing and ray test.
        if (!testQuantizedAabbAgainstQuantizedAabb(w.q_low, w.q_high, n.m_quantizedAabbMin, n.m_quantizedAabbMax)) return;
        btVector3 bounds[2];
        bounds[0] = tree_->unQuantize(n.m_quantizedAabbMin);
        bounds[1] = tree_->unQuantize(n.m_quantizedAabbMax);
        bounds[0] -= no_box;
        bounds[1] -= no_box;
        btScalar param = 1.0;
        // The range from 0 to lambda_max rejects boxes behind the start or past the end of the
        // ray.
        if (btRayAabb2(w.from, w.inverse, w.sign, bounds, param, 0.0f, w.lambda_max)) pass(n);
    };
    // Room for most_cells lists and no more, so too_wide must have been checked before this method
    // is called.
    std::array<std::pair<const int*, const int*>, most_cells> lists;
    std::size_t list_count = 0;
    for (std::size_t x = w.from_cell[0]; x <= w.to_cell[0]; ++x)
        for (std::size_t y = w.from_cell[1]; y <= w.to_cell[1]; ++y) {
            const std::size_t cell = x * cells_[1] + y;
            lists[list_count++] = {leaves_.data() + first_[cell], leaves_.data() + first_[cell + 1]};
        }
    // One cell's list is already sorted and free of duplicates, so it needs no merge.
    if (list_count == 1) {
        for (const int* leaf = lists[0].first; leaf != lists[0].second; ++leaf) test(*leaf);
        return;
    }
    for (;;) {
        // node_count_ is above any leaf's index, so it stands for "all lists are used up".
        int next = node_count_;
        for (std::size_t i = 0; i < list_count; ++i)
            if (lists[i].first != lists[i].second) next = std::min(next, *lists[i].first);
        if (next == node_count_) return;
        // Every list headed by this leaf moves on, which is how a leaf lying over several cells is
        // tested once. Lists 3, 7 and 3, 9 yield 3, 7, 9.
        for (std::size_t i = 0; i < list_count; ++i)
            if (lists[i].first != lists[i].second && *lists[i].first == next) ++lists[i].first;
        test(next);
    }
}

void MeshRayIndex::ray_cast(btTriangleCallback& callback, const btVector3& from, const btVector3& to) const {
    if (!usable_) return;
    Walk walk;
    set_up(walk, from, to);
    if (too_wide(walk)) return walk_tree(callback, from, to);
    for_each_passing(walk, [&](const btQuantizedBvhNode& n) { hand_on(callback, n.getPartId(), n.getTriangleIndex()); });
}

void MeshRayIndex::ray_cast(std::span<const Cast> casts) const {
    if (!usable_) return;
    // A wheel's ray meets two or three triangles; a ray that finds more hands them on in turns.
    constexpr std::size_t group = 8, most_found = 6;
    struct Found {
        int part[most_found], triangle[most_found];
        std::size_t count = 0;
    };
    // Works through the rays in groups of eight, with fixed arrays on the stack: 20 casts run as
    // 8, 8 and 4.
    for (std::size_t first = 0; first < casts.size(); first += group) {
        const std::span<const Cast> some = casts.subspan(first, std::min(group, casts.size() - first));
        std::array<Walk, group> walks;
        std::array<Found, group> found;
        for (std::size_t k = 0; k < some.size(); ++k) set_up(walks[k], *some[k].from, *some[k].to);
        for (std::size_t k = 0; k < some.size(); ++k) {
            btTriangleCallback& callback = *some[k].callback;
            if (too_wide(walks[k])) {
                walk_tree(callback, *some[k].from, *some[k].to);
                // The ray's count stays 0, so the hand-on loop below passes over it.
                continue;
            }
            Found& f = found[k];
            for_each_passing(walks[k], [&](const btQuantizedBvhNode& n) {
                // The buffer is emptied before the next triangle goes in, which keeps the ray's
                // order. With 8 triangles, the first six are handed on when the seventh arrives
                // and the last two in the loop below.
                if (f.count == most_found) {
                    for (std::size_t i = 0; i < f.count; ++i) hand_on(callback, f.part[i], f.triangle[i]);
                    f.count = 0;
                }
                f.part[f.count] = n.getPartId();
                f.triangle[f.count++] = n.getTriangleIndex();
            });
        }
        // Each ray's triangles in its own order; the rays side by side.
        for (std::size_t i = 0; i < most_found; ++i) {
            bool any = false;
            for (std::size_t k = 0; k < some.size(); ++k)
                if (i < found[k].count) {
                    // Callbacks of different rays are called in alternation here, so a callback
                    // must not expect its ray's triangles in one unbroken run.
                    hand_on(*some[k].callback, found[k].part[i], found[k].triangle[i]);
                    any = true;
                }
            // Each ray's entries fill its buffer from 0, so if no ray has an entry at i, none has
            // a later one.
            if (!any) break;
        }
    }
}

}  // namespace splitrace::platform
