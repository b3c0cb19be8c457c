// A proving ground for cars: flat tiled ground, and a closed test loop with a hairpin, its waypoint
// path ("Waypoints") and lap gates. Tests, benchmarks and the demo drive cars here; the race tracks
// are built from track files instead.
#pragma once

#include <vector>

#include "platform/math.h"
#include "platform/scene.h"

namespace splitrace::scenes {

// Flat ground at y = 0, tagged "track": a triangle mesh of `tile`-metre squares covering
// `half_extent` metres either side of `center` (rays miss on one huge box, not on a mesh).
platform::SceneObject& add_flat_ground(platform::Scene& scene, platform::Vec3 center = platform::Vec3(0.0f),
                                       float half_extent = 250.0f, float tile = 20.0f);

// The path object "Waypoints", its children "Waypoint 0", "Waypoint 1", ... at `points` in order.
platform::SceneObject& add_waypoint_path(platform::Scene& scene, const std::vector<platform::Vec3>& points);

struct TestLoop {
    platform::SceneObject* ground = nullptr;
    platform::SceneObject* waypoints = nullptr;
    platform::SceneObject* lap_checker = nullptr;  // "LapChecker", counting laps through five gates
    platform::Vec3 start_position{0.0f};             // first grid slot, just past the start line
    platform::Quat start_rotation = platform::identity_rotation();
    platform::Vec3 second_position{0.0f};            // second grid slot, beside the first
    float length = 0.0f;                             // metres of centre line per lap
};

// The loop's centre line, a point every `spacing` metres: a long straight, a sweeping right-hander,
// a 15-metre hairpin, a left-hander and a wide 180-degree turn back onto the straight.
std::vector<platform::Vec3> test_loop_centre_line(float spacing = 12.0f);

// Ground, waypoint path, gates 1 to 4 and the start line (5) with a "LapChecker". Laps are counted
// by the real gates, so a car that cuts the course does not complete a lap.
TestLoop add_test_loop(platform::Scene& scene);

}  // namespace splitrace::scenes
