#include "scenes/track_meshes.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <memory>

#include "platform/worker.h"

namespace splitrace::scenes {

using platform::TriangleMesh;
using platform::Vec3;

namespace {

void add_quad(TriangleMesh& m, std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    // a-b along one edge, d-c along the other; both triangles wound the same way.
    m.indices.insert(m.indices.end(), {a, b, c, a, c, d});
}

}  // namespace

TriangleMesh make_road_mesh(const TrackPath& path, float road_width) {
    TriangleMesh m;
    const auto& samples = path.samples();
    const std::uint32_t n = std::uint32_t(samples.size());
    m.vertices.reserve(n * 2);
    for (const TrackSample& s : samples) {
        m.vertices.push_back(s.beside(-road_width / 2));
        m.vertices.push_back(s.beside(road_width / 2));
    }
    for (std::uint32_t i = 0; i < n; ++i) {
        const std::uint32_t j = (i + 1) % n;
        add_quad(m, 2 * i, 2 * j, 2 * j + 1, 2 * i + 1);
    }
    return m;
}

std::vector<BarrierBlock> make_barrier_blocks(const TrackPath& path, float road_width, float height) {
    constexpr float footing = 0.5f;     // metres below the road, so the ground never shows a gap
    constexpr float longest = 80.0f;    // metres: a block never spans more
    std::vector<BarrierBlock> blocks;
    const auto& samples = path.samples();
    const std::size_t n = samples.size();
    for (float side : {-1.0f, 1.0f}) {
        // Blocks laid along chords of the kerb, as few as keep within tolerance (each block is a
        // physics object of its own; straights need only a handful). Their road faces meet end to
        // end on the kerb, so a car sliding along the wall meets no block corner sticking out.
        std::vector<Vec3> kerb(n);
        for (std::size_t i = 0; i < n; ++i) kerb[i] = samples[i].beside(side * road_width / 2);
        auto fits = [&](std::size_t from, std::size_t to) {  // indices round the loop, to > from
            const Vec3 a = kerb[from % n], b = kerb[to % n];
            const Vec3 ab = b - a;
            if (glm::length(ab) > longest) return false;
            for (std::size_t k = from + 1; k < to; ++k) {
                const Vec3 ak = kerb[k % n] - a;
                const Vec3 off = ak - ab * (glm::dot(ak, ab) / glm::dot(ab, ab));
                if (glm::length(off) > barrier_tolerance) return false;
            }
            return true;
        };
        for (std::size_t i = 0; i < n;) {
            std::size_t j = i + 1;
            while (j + 1 <= n && fits(i, j + 1)) ++j;
            const Vec3 a = kerb[i % n], b = kerb[j % n];
            const Vec3 along = b - a;
            BarrierBlock block;
            // Pitched with the road, so a wall on a hill keeps its height above the road.
            block.rotation = platform::look_rotation(along);
            const Vec3 up = block.rotation * platform::world_up;
            const Vec3 outward = block.rotation * platform::world_right * side;
            block.centre = (a + b) * 0.5f + outward * (barrier_thickness / 2) + up * ((height - footing) / 2);
            block.size = Vec3(barrier_thickness, height + footing, glm::length(along));
            blocks.push_back(block);
            i = j;
        }
    }
    return blocks;
}

TriangleMesh make_street_mesh(const std::vector<Street>& streets) {
    TriangleMesh m;
    for (const Street& s : streets) {
        const Vec3 along = s.to - s.from;
        const Vec3 right = glm::normalize(glm::cross(platform::world_up, Vec3(along.x, 0, along.z))) * (s.width / 2);
        const std::uint32_t base = std::uint32_t(m.vertices.size());
        m.vertices.insert(m.vertices.end(), {s.from - right, s.to - right, s.to + right, s.from + right});
        add_quad(m, base, base + 1, base + 2, base + 3);
    }
    return m;
}

float ground_below_road(const TrackData& track) { return track.barrier_height > 0.0f ? 0.2f : 0.03f; }

float ground_height(const TrackData& track, const TrackPath& path, float x, float z) {
    // The lowest road within reach of any ground square that touches this point: then no square
    // can rise through a road, even where a hill road doubles back above itself.
    const float reach = track.road_width / 2 + ground_cell * 1.5f;
    return path.height_near(x, z, reach) - ground_below_road(track);
}

GroundExtent ground_extent(const TrackData& track, const TrackPath& path) {
    Vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    auto grow = [&](Vec3 p) { lo = glm::min(lo, p), hi = glm::max(hi, p); };
    for (const TrackSample& s : path.samples()) grow(s.position);
    for (const Street& s : track.streets) grow(s.from), grow(s.to);
    for (const SceneryItem& s : track.scenery) grow(s.position);
    const float margin = track.ground_margin + track.road_width;
    GroundExtent e;
    e.nx = int(std::ceil((hi.x - lo.x + 2 * margin) / ground_cell));
    e.nz = int(std::ceil((hi.z - lo.z + 2 * margin) / ground_cell));
    e.x0 = (lo.x + hi.x) / 2 - e.nx * ground_cell / 2, e.z0 = (lo.z + hi.z) / 2 - e.nz * ground_cell / 2;
    return e;
}

std::vector<BarrierBlock> make_edge_blocks(const TrackData& track, const TrackPath& path) {
    const GroundExtent e = ground_extent(track, path);
    float low = std::numeric_limits<float>::max(), high = std::numeric_limits<float>::lowest();
    for (const TrackSample& s : path.samples()) low = std::min(low, s.position.y), high = std::max(high, s.position.y);
    for (const Street& s : track.streets) low = std::min({low, s.from.y, s.to.y}), high = std::max({high, s.from.y, s.to.y});
    // From under the lowest ground to a wall's height over the highest road.
    const float bottom = low - ground_below_road(track) - 1.0f, top = high + edge_height;
    const float x1 = e.x0 + e.nx * ground_cell, z1 = e.z0 + e.nz * ground_cell;
    const float t = edge_thickness, y = (bottom + top) / 2, h = top - bottom;
    std::vector<BarrierBlock> blocks;
    // Along z at both ends of x, then along x between them; each block's size is across, up, along.
    for (const float x : {e.x0 + t / 2, x1 - t / 2})
        blocks.push_back({Vec3(x, y, (e.z0 + z1) / 2), platform::identity_rotation(), Vec3(t, h, z1 - e.z0)});
    for (const float z : {e.z0 + t / 2, z1 - t / 2})
        blocks.push_back({Vec3((e.x0 + x1) / 2, y, z), platform::look_rotation(Vec3(1, 0, 0)), Vec3(t, h, x1 - e.x0 - 2 * t)});
    return blocks;
}

TriangleMesh make_ground_mesh(const TrackData& track, const TrackPath& path) {
    const GroundExtent extent = ground_extent(track, path);
    const float x0 = extent.x0, z0 = extent.z0;
    const int nx = extent.nx, nz = extent.nz;

    TriangleMesh m;
    m.vertices.resize(std::size_t(nx + 1) * (nz + 1));
    const auto rows = [&](int from, int to) {
        for (int iz = from; iz < to; ++iz)
            for (int ix = 0; ix <= nx; ++ix) {
                const float x = x0 + ix * ground_cell, z = z0 + iz * ground_cell;
                m.vertices[std::size_t(iz) * (nx + 1) + ix] = Vec3(x, ground_height(track, path, x, z), z);
            }
    };
    // On a hilly track each height is a search of the road nearby, a good part of a millisecond
    // for the thousands of them; bands of rows go to workers, each writing only its own vertices.
    constexpr int bands = 3;
    if (path.level() || nz + 1 < 4 * bands) {
        rows(0, nz + 1);
    } else {
        const auto band = [&](int b) { return (nz + 1) * b / bands; };
        std::unique_ptr<platform::Job<void>> others[bands - 1];
        for (int b = 1; b < bands; ++b)
            others[b - 1] = std::make_unique<platform::Job<void>>([&rows, &band, b] { rows(band(b), band(b + 1)); });
        rows(0, band(1));
        for (auto& other : others) other->get();
    }
    const auto at = [nx](int ix, int iz) { return std::uint32_t(iz * (nx + 1) + ix); };
    for (int iz = 0; iz < nz; ++iz)
        for (int ix = 0; ix < nx; ++ix) add_quad(m, at(ix, iz), at(ix, iz + 1), at(ix + 1, iz + 1), at(ix + 1, iz));
    return m;
}

}  // namespace splitrace::scenes
