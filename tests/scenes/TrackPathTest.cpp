// The nearest-road query over a track's tree of boxes answers exactly as a walk of the whole lap
// does, on the road, beside it, far outside the layout and with every radius the meshes use, on
// level tracks and hilly ones; so does the height-only query with its shortcut for level laps.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <utility>

#include "scenes/track_data.h"
#include "scenes/track_path.h"

namespace splitrace::scenes {
namespace {

// The whole-lap walk: every segment in order, the first of the least distance kept.
TrackPath::Nearby walk_whole_lap(const TrackPath& path, float x, float z, float radius) {
    const auto& samples = path.samples();
    TrackPath::Nearby best;
    best.distance = std::numeric_limits<float>::max();
    float lowest = std::numeric_limits<float>::max();
    for (std::size_t i = 0; i < samples.size(); ++i) {
        const platform::Vec3 a = samples[i].position, b = samples[(i + 1) % samples.size()].position;
        const float dx = b.x - a.x, dz = b.z - a.z;
        const float len2 = dx * dx + dz * dz;
        const float along = len2 > 0.0f ? std::clamp(((x - a.x) * dx + (z - a.z) * dz) / len2, 0.0f, 1.0f) : 0.0f;
        const float px = a.x + dx * along - x, pz = a.z + dz * along - z;
        const float d = std::sqrt(px * px + pz * pz);
        const float h = a.y + (b.y - a.y) * along;
        if (d < best.distance) best.distance = d, best.height = h;
        if (d <= radius) lowest = std::min(lowest, h);
    }
    if (lowest != std::numeric_limits<float>::max()) best.height = lowest;
    return best;
}

TEST(TrackPath, NearbyAnswersAsAWalkOfTheWholeLap) {
    for (const char* name : {"track1", "track2", "track3", "track4", "drift", "sprint", "track7", "track8", "track9",
                             "track10", "city"}) {
        SCOPED_TRACE(name);
        const TrackPath path(load_track(track_directory() / (std::string(name) + ".json")));
        float min_x = 1e9f, max_x = -1e9f, min_z = 1e9f, max_z = -1e9f;
        for (const TrackSample& s : path.samples()) {
            min_x = std::min(min_x, s.position.x), max_x = std::max(max_x, s.position.x);
            min_z = std::min(min_z, s.position.z), max_z = std::max(max_z, s.position.z);
        }
        std::mt19937 random(7);
        std::uniform_real_distribution<float> x(min_x - 300.0f, max_x + 300.0f), z(min_z - 300.0f, max_z + 300.0f);
        for (int i = 0; i < 3000; ++i) {
            const float px = x(random), pz = z(random);
            for (float radius : {0.0f, 6.0f, 25.0f, 120.0f}) {
                const TrackPath::Nearby want = walk_whole_lap(path, px, pz, radius), got = path.nearby(px, pz, radius);
                ASSERT_EQ(got.distance, want.distance) << px << ", " << pz << " within " << radius;
                ASSERT_EQ(got.height, want.height) << px << ", " << pz << " within " << radius;
                ASSERT_EQ(path.height_near(px, pz, radius), want.height) << px << ", " << pz << " within " << radius;
            }
        }
        // On the samples themselves, where segments meet and distances tie.
        for (const TrackSample& s : path.samples()) {
            const TrackPath::Nearby want = walk_whole_lap(path, s.position.x, s.position.z, 0.0f);
            const TrackPath::Nearby got = path.nearby(s.position.x, s.position.z, 0.0f);
            ASSERT_EQ(got.distance, want.distance);
            ASSERT_EQ(got.height, want.height);
        }
        // Points that are not numbers, or so far out that their distances overflow, find no nearest
        // segment in the walk; the queries say the same.
        constexpr float inf = std::numeric_limits<float>::infinity();
        for (auto [px, pz] : {std::pair{std::nanf(""), 0.0f}, std::pair{0.0f, inf}, std::pair{-1e30f, 5.0f}}) {
            const TrackPath::Nearby want = walk_whole_lap(path, px, pz, 25.0f), got = path.nearby(px, pz, 25.0f);
            ASSERT_EQ(std::bit_cast<std::uint32_t>(got.height), std::bit_cast<std::uint32_t>(want.height)) << px << ", " << pz;
            ASSERT_EQ(std::bit_cast<std::uint32_t>(path.height_near(px, pz, 25.0f)), std::bit_cast<std::uint32_t>(want.height))
                << px << ", " << pz;
        }
    }
}

// A lap whose centre line sits at -0 everywhere: its segments' heights come out as +0, and so does
// the shortcut's.
TEST(TrackPath, LevelHeightIsTheSegmentsOwn) {
    TrackData track = load_track(track_directory() / "track1.json");
    for (platform::Vec3& p : track.centre_line) p.y = -0.0f;
    const TrackPath path(track);
    const float want = walk_whole_lap(path, 3.0f, 4.0f, 25.0f).height;
    EXPECT_EQ(std::bit_cast<std::uint32_t>(path.height_near(3.0f, 4.0f, 25.0f)), std::bit_cast<std::uint32_t>(want));
}

}  // namespace
}  // namespace splitrace::scenes
