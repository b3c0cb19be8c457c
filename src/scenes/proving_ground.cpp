#include "scenes/proving_ground.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <string>

#include "platform/collider.h"
#include "platform/scene_object.h"
#include "race/Checkpoints.h"
#include "race/LapChecker.h"

namespace splitrace::scenes {

namespace {

using platform::Vec3;

// A piece of centre line for the turtle below: a straight of `length` metres, or a turn of
// `degrees` (positive to the right) on a circle of `radius` metres.
struct Piece {
    float length;
    float degrees;
    float radius;
};

// Start (0, 25) heading +z; the pieces close the loop exactly.
const Piece loop_pieces[] = {
    {175.0f, 0.0f, 0.0f},  {0.0f, 90.0f, 40.0f},  {120.0f, 0.0f, 0.0f}, {0.0f, 180.0f, 15.0f},
    {60.0f, 0.0f, 0.0f},   {0.0f, -90.0f, 30.0f}, {155.0f, 0.0f, 0.0f}, {0.0f, 180.0f, 35.0f},
};
const Vec3 loop_start{0.0f, 0.0f, 25.0f};
// The grid on the start straight, and the start line 10 metres behind it: gates sit on straights,
// where a car that cuts the corners before them still drives through.
constexpr float grid_z = 110.0f;

Vec3 heading_vector(float degrees) {
    const float r = glm::radians(degrees);
    return {std::sin(r), 0.0f, std::cos(r)};
}

}  // namespace

platform::SceneObject& add_flat_ground(platform::Scene& scene, Vec3 center, float half_extent, float tile) {
    auto mesh = std::make_shared<platform::TriangleMesh>();
    const int cells = std::max(1, static_cast<int>(std::ceil(2.0f * half_extent / tile)));
    const float step = 2.0f * half_extent / static_cast<float>(cells);
    for (int z = 0; z <= cells; ++z)
        for (int x = 0; x <= cells; ++x)
            mesh->vertices.push_back({-half_extent + step * static_cast<float>(x), 0.0f,
                                      -half_extent + step * static_cast<float>(z)});
    const auto at = [cells](int x, int z) { return static_cast<std::uint32_t>(z * (cells + 1) + x); };
    for (int z = 0; z < cells; ++z)
        for (int x = 0; x < cells; ++x)
            mesh->indices.insert(mesh->indices.end(), {at(x, z), at(x, z + 1), at(x + 1, z + 1),
                                                       at(x, z), at(x + 1, z + 1), at(x + 1, z)});
    platform::SceneObject& ground = scene.add_object("Ground", "track");
    ground.set_position(center);
    ground.add<platform::Collider>().set_mesh(mesh);
    return ground;
}

platform::SceneObject& add_waypoint_path(platform::Scene& scene, const std::vector<Vec3>& points) {
    platform::SceneObject& path = scene.add_object("Waypoints");
    for (std::size_t i = 0; i < points.size(); ++i)
        path.add_child("Waypoint " + std::to_string(i)).set_position(points[i]);
    return path;
}

std::vector<Vec3> test_loop_centre_line(float spacing) {
    std::vector<Vec3> points;
    Vec3 at = loop_start;
    float heading = 0.0f;
    float carried = 0.0f;  // metres since the last point, carried across pieces
    const auto advance = [&](float metres, auto&& position_at) {
        float s = spacing - carried;
        for (; s <= metres; s += spacing) points.push_back(position_at(s));
        carried = metres - (s - spacing);
    };
    points.push_back(at);
    for (const Piece& p : loop_pieces) {
        if (p.degrees == 0.0f) {
            const Vec3 from = at, direction = heading_vector(heading);
            advance(p.length, [&](float s) { return from + direction * s; });
            at = from + direction * p.length;
        } else {
            const float side = p.degrees > 0.0f ? 1.0f : -1.0f;
            const Vec3 centre = at + heading_vector(heading + 90.0f * side) * p.radius;
            const float start_heading = heading;
            const auto on_arc = [&](float s) {
                const float turned = s / p.radius * 180.0f / std::numbers::pi_v<float> * side;
                return centre - heading_vector(start_heading + turned + 90.0f * side) * p.radius;
            };
            const float arc = std::abs(p.degrees) / 180.0f * std::numbers::pi_v<float> * p.radius;
            advance(arc, on_arc);
            at = on_arc(arc);
            heading += p.degrees;
        }
    }
    // The last point would sit on the first again.
    if (!points.empty() && glm::distance(points.back(), points.front()) < spacing * 0.5f) points.pop_back();
    return points;
}

TestLoop add_test_loop(platform::Scene& scene) {
    TestLoop loop;
    loop.ground = &add_flat_ground(scene, Vec3(80.0f, 0.0f, 130.0f), 260.0f);
    // The path starts just ahead of the grid, so the first waypoint a car chases is in front of it.
    std::vector<Vec3> line = test_loop_centre_line();
    const auto ahead = std::find_if(line.begin(), line.end(), [](Vec3 p) { return p.x == 0.0f && p.z > grid_z + 5.0f; });
    std::rotate(line.begin(), ahead == line.end() ? line.begin() : ahead, line.end());
    loop.waypoints = &add_waypoint_path(scene, line);
    for (std::size_t i = 0; i < line.size(); ++i) loop.length += glm::distance(line[i], line[(i + 1) % line.size()]);

    platform::SceneObject& counters = scene.add_object("LapChecker");
    counters.add<race::LapChecker>();
    loop.lap_checker = &counters;

    // Wide gates across the road, so a car that runs a little wide still counts.
    struct Gate {
        int number;
        Vec3 position;
        float heading;  // degrees, the driving direction through the gate
    };
    const Gate gates[] = {
        {1, {100.0f, 0.0f, 240.0f}, 90.0f},
        {2, {110.0f, 0.0f, 210.0f}, 270.0f},
        {3, {70.0f, 0.0f, 140.0f}, 180.0f},
        {4, {70.0f, 0.0f, 50.0f}, 180.0f},
        {race::Checkpoints::lap_gate, {0.0f, 0.0f, grid_z - 10.0f}, 0.0f},
    };
    for (const Gate& g : gates) {
        platform::SceneObject& gate = scene.add_object("Gate " + std::to_string(g.number));
        gate.set_pose(g.position, platform::euler_degrees(0.0f, g.heading, 0.0f));
        gate.add<platform::Collider>().set_box(Vec3(40.0f, 6.0f, 2.0f), Vec3(0.0f, 3.0f, 0.0f)).set_trigger(true);
        gate.add<race::Checkpoints>().CheckPointNumber = g.number;
    }
    // On the start straight past the line, so the first pass of the line ends lap one.
    loop.start_position = {0.0f, 0.0f, grid_z};
    loop.second_position = {5.0f, 0.0f, grid_z};
    loop.start_rotation = platform::identity_rotation();
    return loop;
}

}  // namespace splitrace::scenes
