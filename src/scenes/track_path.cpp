#include "scenes/track_path.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>

namespace splitrace::scenes {

using platform::Vec3;

namespace {

// Centripetal Catmull-Rom between p1 and p2 (Barry and Goldman's form): it never overshoots into a
// loop or cusp where control points are unevenly spaced, which a uniform spline does at hairpins.
Vec3 catmull_rom(Vec3 p0, Vec3 p1, Vec3 p2, Vec3 p3, float u) {
    auto knot = [](float t, Vec3 a, Vec3 b) { return t + std::sqrt(std::max(glm::length(b - a), 1e-4f)); };
    const float t0 = 0.0f, t1 = knot(t0, p0, p1), t2 = knot(t1, p1, p2), t3 = knot(t2, p2, p3);
    const float t = t1 + (t2 - t1) * u;
    const Vec3 a1 = p0 * ((t1 - t) / (t1 - t0)) + p1 * ((t - t0) / (t1 - t0));
    const Vec3 a2 = p1 * ((t2 - t) / (t2 - t1)) + p2 * ((t - t1) / (t2 - t1));
    const Vec3 a3 = p2 * ((t3 - t) / (t3 - t2)) + p3 * ((t - t2) / (t3 - t2));
    const Vec3 b1 = a1 * ((t2 - t) / (t2 - t0)) + a2 * ((t - t0) / (t2 - t0));
    const Vec3 b2 = a2 * ((t3 - t) / (t3 - t1)) + a3 * ((t - t1) / (t3 - t1));
    return b1 * ((t2 - t) / (t2 - t1)) + b2 * ((t - t1) / (t2 - t1));
}

// The square of the level distance; its square root is the distance itself, to the bit.
float level_distance_squared(float x, float z, Vec3 a, Vec3 b, float& along) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    along = len2 > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    const float px = a.x + dx * along - x, pz = a.z + dz * along - z;
    return px * px + pz * pz;
}

float level_distance_to_segment(float x, float z, Vec3 a, Vec3 b, float& along) {
    return std::sqrt(level_distance_squared(x, z, a, b, along));
}

}  // namespace

platform::Quat TrackSample::heading() const {
    return platform::look_rotation(Vec3(forward.x, 0.0f, forward.z));
}

TrackPath::TrackPath(const TrackData& track) {
    const auto& cp = track.centre_line;
    const std::size_t n = cp.size();

    // A dense polyline first, then resampled by arc length so the meshes have even quads.
    constexpr int dense_steps = 48;
    std::vector<Vec3> dense;
    dense.reserve(n * dense_steps + 1);
    for (std::size_t i = 0; i < n; ++i) {
        const Vec3 p0 = cp[(i + n - 1) % n], p1 = cp[i], p2 = cp[(i + 1) % n], p3 = cp[(i + 2) % n];
        for (int s = 0; s < dense_steps; ++s) dense.push_back(catmull_rom(p0, p1, p2, p3, float(s) / dense_steps));
    }
    dense.push_back(dense.front());
    std::vector<float> arc(dense.size(), 0.0f);
    for (std::size_t i = 1; i < dense.size(); ++i) arc[i] = arc[i - 1] + glm::length(dense[i] - dense[i - 1]);
    length_ = arc.back();
    // Points within the file's bounds can still zig-zag into a lap of hundreds of kilometres, and the
    // samples, meshes and waypoints all grow with it.
    constexpr float max_length = 10000.0f;  // metres
    if (!(length_ <= max_length)) {
        char how_long[64];
        std::snprintf(how_long, sizeof how_long, "%.0f m", double(length_));
        throw TrackError(track.file + ": centre_line: the lap is " + how_long + " long, more than the " +
                         std::to_string(int(max_length)) + " m a track can hold");
    }

    const int count = std::max(8, int(std::lround(length_ / track.sample_spacing)));
    const float step = length_ / float(count);
    samples_.resize(count);
    std::size_t seg = 0;
    for (int i = 0; i < count; ++i) {
        const float d = step * float(i);
        while (seg + 2 < arc.size() && arc[seg + 1] < d) ++seg;
        const float span = arc[seg + 1] - arc[seg];
        const float u = span > 0.0f ? (d - arc[seg]) / span : 0.0f;
        samples_[i].position = glm::mix(dense[seg], dense[seg + 1], u);
        samples_[i].distance = d;
    }
    for (int i = 0; i < count; ++i) {
        TrackSample& s = samples_[i];
        const Vec3 ahead = samples_[(i + 1) % count].position - samples_[(i + count - 1) % count].position;
        s.forward = glm::normalize(ahead);
        Vec3 level(ahead.x, 0.0f, ahead.z);
        if (glm::length(level) < 1e-4f) throw TrackError(track.file + ": the centre line climbs straight up near " +
                                                         std::to_string(int(s.distance)) + " m");
        s.right = glm::normalize(glm::cross(platform::world_up, level));
    }

    // Where a bend is tighter than half the road, the inner kerb runs backwards and the road mesh
    // folds over itself: a car would fall through. Refuse such a file rather than build it.
    const float half = track.road_width / 2.0f;
    for (int i = 0; i < count; ++i) {
        const TrackSample& a = samples_[i];
        const TrackSample& b = samples_[(i + 1) % count];
        const Vec3 centre = b.position - a.position;
        for (float side : {-half, half}) {
            const Vec3 kerb = b.beside(side) - a.beside(side);
            if (glm::dot(Vec3(kerb.x, 0, kerb.z), Vec3(centre.x, 0, centre.z)) <= 0.0f)
                throw TrackError(track.file + ": the bend at " + std::to_string(int(a.distance)) +
                                 " m is too tight for a road " + std::to_string(int(track.road_width)) + " m wide");
        }
    }
    build_tree();
}

TrackSample TrackPath::at_distance(float distance) const {
    const int count = int(samples_.size());
    float d = std::fmod(distance, length_);
    if (d < 0.0f) d += length_;
    const float step = length_ / float(count);
    const int i = std::min(int(d / step), count - 1);
    const float u = (d - samples_[i].distance) / step;
    const TrackSample& a = samples_[i];
    const TrackSample& b = samples_[(i + 1) % count];
    TrackSample s;
    s.position = glm::mix(a.position, b.position, u);
    s.forward = glm::normalize(glm::mix(a.forward, b.forward, u));
    s.right = glm::normalize(glm::mix(a.right, b.right, u));
    s.distance = d;
    return s;
}

void TrackPath::build_tree() {
    const std::uint32_t count = std::uint32_t(samples_.size());
    level_ = true;
    for (const TrackSample& s : samples_) level_ = level_ && s.position.y == samples_[0].position.y;
    // What a segment's height formula gives on level ground: a.y + 0 * along, which turns -0 into 0.
    level_height_ = samples_.empty() ? 0.0f : samples_[0].position.y + 0.0f;
    nodes_.clear();
    if (count == 0) return;
    constexpr std::uint32_t leaf_segments = 16;
    nodes_.reserve(2 * (count / leaf_segments + 1));
    // Halves of a run become its children; a run's box holds both ends of each of its segments.
    const auto build = [&](auto& self, std::uint32_t first, std::uint32_t last) -> std::int32_t {
        const auto index = std::int32_t(nodes_.size());
        nodes_.push_back({});
        Node node{};
        node.first = first, node.last = last;
        const Vec3 start = samples_[first].position;
        node.min_x = node.max_x = start.x, node.min_z = node.max_z = start.z;
        for (std::uint32_t i = first; i < last; ++i) {
            const Vec3 p = samples_[(i + 1) % count].position;
            node.min_x = std::min(node.min_x, p.x), node.max_x = std::max(node.max_x, p.x);
            node.min_z = std::min(node.min_z, p.z), node.max_z = std::max(node.max_z, p.z);
        }
        if (last - first > leaf_segments) {
            const std::uint32_t middle = first + (last - first) / 2;
            node.left = self(self, first, middle);
            node.right = self(self, middle, last);
        }
        nodes_[std::size_t(index)] = node;
        return index;
    };
    build(build, 0, count);
}

TrackPath::Nearby TrackPath::nearby(float x, float z, float radius) const {
    Nearby best;
    best.distance = std::numeric_limits<float>::max();
    float lowest = std::numeric_limits<float>::max();
    const std::size_t count = samples_.size();
    // The first segment of the least distance wins, as a walk of the whole lap in order would find.
    std::size_t best_index = count;
    // Only segments within the radius or no farther than the nearest so far can change the answer.
    // Anything is passed over only when it lies clearly beyond that, by more than the rounding of
    // the distances compared: whatever the search order, the answer is the whole walk's. Compared
    // squared; beyond the reach of a float, which nothing is before a nearest is found, it is
    // infinite.
    const auto reach_squared = [&] {
        const float reach = std::max(best.distance, radius);
        const float padded = reach + 0.01f + reach * 1e-5f;
        return padded * padded;
    };
    const auto consider = [&](std::size_t i) {
        const Vec3 a = samples_[i].position, b = samples_[(i + 1) % count].position;
        float along = 0.0f;
        const float d2 = level_distance_squared(x, z, a, b, along);
        if (d2 > reach_squared()) return;
        const float d = std::sqrt(d2);
        const float h = a.y + (b.y - a.y) * along;
        if (d < best.distance || (d == best.distance && i < best_index)) best.distance = d, best.height = h, best_index = i;
        if (d <= radius) lowest = std::min(lowest, h);
    };
    // How far from the point a box lies, squared; a segment inside is at least that far. A point
    // that is not a number is that far from every box, and compares as near: then every segment
    // is seen.
    const auto box_distance_squared = [x, z](const Node& n) {
        const float dx = std::max(std::max(n.min_x - x, x - n.max_x), 0.0f);
        const float dz = std::max(std::max(n.min_z - z, z - n.max_z), 0.0f);
        return dx * dx + dz * dz;
    };
    const auto beyond_reach = [&](float box_squared) { return box_squared > reach_squared(); };
    // Depth first, the nearer child first, so the nearest so far shrinks early and prunes the rest.
    std::int32_t stack[64];
    int top = 0;
    if (!nodes_.empty()) stack[top++] = 0;
    while (top > 0) {
        const Node& node = nodes_[std::size_t(stack[--top])];
        if (beyond_reach(box_distance_squared(node))) continue;
        if (node.left < 0) {
            for (std::uint32_t i = node.first; i < node.last; ++i) consider(i);
            continue;
        }
        const Node& left = nodes_[std::size_t(node.left)];
        const Node& right = nodes_[std::size_t(node.right)];
        const bool left_first = !(box_distance_squared(right) < box_distance_squared(left));
        stack[top++] = left_first ? node.right : node.left;
        stack[top++] = left_first ? node.left : node.right;
    }
    if (lowest != std::numeric_limits<float>::max()) best.height = lowest;
    return best;
}

float TrackPath::height_near(float x, float z, float radius) const {
    // Every segment's height is the level height wherever the point is, as long as the search
    // finds a nearest segment at all: it does for a point whose distances stay numbers, and not for
    // one that is not a number or so far out that its squared distance overflows.
    constexpr float sane = 1e15f;  // metres: squared, still far below the largest float
    if (level_ && std::abs(x) < sane && std::abs(z) < sane) return level_height_;
    return nearby(x, z, radius).height;
}

void TrackPath::check_placements(const TrackData& track) const {
    const float half = track.road_width / 2;
    for (std::size_t i = 0; i < track.scenery.size(); ++i) {
        const SceneryItem& s = track.scenery[i];
        // The footprint's inscribed circle: corners may overhang a kerb, the middle may not.
        const float reach = std::min(s.size.x, s.size.z) / 2;
        const float clear = nearby(s.position.x, s.position.z, 0.0f).distance - reach;
        bool on_street = false;
        for (const Street& st : track.streets) {
            float along = 0.0f;
            on_street = on_street || level_distance_to_segment(s.position.x, s.position.z, st.from, st.to, along) - reach <
                                         st.width / 2;
        }
        if (clear < half || on_street)
            throw TrackError(track.file + ": scenery[" + std::to_string(i) + "] stands on the road");
    }
    for (std::size_t i = 0; i < track.nitro.size(); ++i)
        if (std::abs(track.nitro[i].offset) > half)
            throw TrackError(track.file + ": nitro[" + std::to_string(i) + "] lies off the road");
}

}  // namespace splitrace::scenes
