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

float level_distance_to_segment(float x, float z, Vec3 a, Vec3 b, float& along) {
    const float dx = b.x - a.x, dz = b.z - a.z;
    const float len2 = dx * dx + dz * dz;
    along = len2 > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
    const float px = a.x + dx * along - x, pz = a.z + dz * along - z;
    return std::sqrt(px * px + pz * pz);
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
    build_grid();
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

void TrackPath::build_grid() {
    const std::size_t count = samples_.size();
    if (count == 0) return;
    float min_x = samples_[0].position.x, max_x = min_x, min_z = samples_[0].position.z, max_z = min_z;
    for (const TrackSample& s : samples_) {
        min_x = std::min(min_x, s.position.x), max_x = std::max(max_x, s.position.x);
        min_z = std::min(min_z, s.position.z), max_z = std::max(max_z, s.position.z);
    }
    grid_x_ = min_x, grid_z_ = min_z;
    // A sprawling layout gets larger cells rather than a table of millions.
    constexpr float max_cells = 1 << 16;
    cell_ = std::max(cell_, std::sqrt((max_x - min_x) * (max_z - min_z) / max_cells));
    columns_ = int((max_x - min_x) / cell_) + 1;
    rows_ = int((max_z - min_z) / cell_) + 1;
    const auto cells_of = [&](std::size_t i, auto visit) {
        const Vec3 a = samples_[i].position, b = samples_[(i + 1) % count].position;
        const int x0 = int((std::min(a.x, b.x) - grid_x_) / cell_), x1 = int((std::max(a.x, b.x) - grid_x_) / cell_);
        const int z0 = int((std::min(a.z, b.z) - grid_z_) / cell_), z1 = int((std::max(a.z, b.z) - grid_z_) / cell_);
        for (int cz = std::max(z0, 0); cz <= std::min(z1, rows_ - 1); ++cz)
            for (int cx = std::max(x0, 0); cx <= std::min(x1, columns_ - 1); ++cx) visit(std::size_t(cz) * columns_ + cx);
    };
    cell_start_.assign(std::size_t(columns_) * rows_ + 1, 0);
    for (std::size_t i = 0; i < count; ++i) cells_of(i, [&](std::size_t c) { ++cell_start_[c + 1]; });
    for (std::size_t c = 1; c < cell_start_.size(); ++c) cell_start_[c] += cell_start_[c - 1];
    cell_segments_.resize(cell_start_.back());
    std::vector<std::uint32_t> filled(cell_start_.begin(), cell_start_.end() - 1);
    for (std::size_t i = 0; i < count; ++i) cells_of(i, [&](std::size_t c) { cell_segments_[filled[c]++] = std::uint32_t(i); });
}

TrackPath::Nearby TrackPath::nearby(float x, float z, float radius) const {
    Nearby best;
    best.distance = std::numeric_limits<float>::max();
    float lowest = std::numeric_limits<float>::max();
    const std::size_t count = samples_.size();
    // The first segment of the least distance wins, as a walk of the whole lap in order would find.
    std::size_t best_index = count;
    const auto consider = [&](std::size_t i) {
        const Vec3 a = samples_[i].position, b = samples_[(i + 1) % count].position;
        float along = 0.0f;
        const float d = level_distance_to_segment(x, z, a, b, along);
        const float h = a.y + (b.y - a.y) * along;
        if (d < best.distance || (d == best.distance && i < best_index)) best.distance = d, best.height = h, best_index = i;
        if (d <= radius) lowest = std::min(lowest, h);
    };
    // Rings of cells round the point's cell, outwards. A segment in no cell of the rings seen lies
    // wholly outside them, at least ring * cell from the point: once the nearest and the radius are
    // both inside that, the rest cannot matter.
    const int px = int(std::floor((x - grid_x_) / cell_)), pz = int(std::floor((z - grid_z_) / cell_));
    const bool finite = std::isfinite(x) && std::isfinite(z) && std::abs(px) < (1 << 24) && std::abs(pz) < (1 << 24);
    if (!finite || columns_ == 0) {
        for (std::size_t i = 0; i < count; ++i) consider(i);
    } else {
        for (int ring = 0;; ++ring) {
            for (int cz = pz - ring; cz <= pz + ring; ++cz) {
                if (cz < 0 || cz >= rows_) continue;
                const bool edge_row = cz == pz - ring || cz == pz + ring;
                for (int cx = px - ring; cx <= px + ring; cx += edge_row ? 1 : 2 * std::max(ring, 1)) {
                    if (cx < 0 || cx >= columns_) continue;
                    const std::size_t c = std::size_t(cz) * columns_ + cx;
                    for (std::uint32_t k = cell_start_[c]; k < cell_start_[c + 1]; ++k) consider(cell_segments_[k]);
                }
            }
            const float covered = float(ring) * cell_;
            const bool whole_grid = px - ring <= 0 && pz - ring <= 0 && px + ring >= columns_ - 1 && pz + ring >= rows_ - 1;
            if (whole_grid || (best.distance < covered && radius < covered)) break;
        }
    }
    if (lowest != std::numeric_limits<float>::max()) best.height = lowest;
    return best;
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
