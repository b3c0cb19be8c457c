// How a track looks: the road with its markings, kerbs and chequered start line, the streets, the
// barrier walls, the ground, the hills on the horizon, the gates, the nitro pickups, each piece of
// scenery (trees, city blocks, rocks, grandstands) and the sky. Made in code from the same track
// data and path as the physical meshes, so what is seen is what is driven on. Visual only.
#pragma once

#include <functional>
#include <memory>
#include <vector>

#include "platform/mesh.h"
#include "scenes/track_data.h"
#include "scenes/track_meshes.h"
#include "scenes/track_path.h"

namespace splitrace::scenes {

// Every mesh here is made only when first read (MeshBuilder::build_when_read): a headless race
// draws nothing, and these are most of a scene's vertices. So each keeps what it is made from.
//
// World axes, for objects at the origin. The road and the ground are drawn over the very
// triangles that are driven on (track_meshes.h), made once for both.
std::shared_ptr<const platform::Mesh> road_surface_mesh(std::shared_ptr<const platform::TriangleMesh> road);
std::shared_ptr<const platform::Mesh> road_markings_mesh(std::shared_ptr<const TrackPath> path, float road_width);
std::shared_ptr<const platform::Mesh> street_surface_mesh(std::vector<Street> streets);
std::shared_ptr<const platform::Mesh> barrier_mesh(std::vector<BarrierBlock> blocks);
// `ground` gives the ground's triangles, asked for only when the mesh is first read: they may
// still be in the making meanwhile.
std::shared_ptr<const platform::Mesh> ground_surface_mesh(
    const TrackData& track, std::function<std::shared_ptr<const platform::TriangleMesh>()> ground);
// Low hills in a ring beyond the ground sheet, so the world does not end at a cliff of sky.
std::shared_ptr<const platform::Mesh> hills_mesh(const TrackData& track, std::shared_ptr<const TrackPath> path);

// In the gate's own axes (road centre under its origin, facing along the road): two posts and a
// banner over a road `road_width` wide; the finish gate is chequered.
// `number` 1 to 9: painted on the banner's face that meets the drivers, in seven-segment strokes.
std::shared_ptr<const platform::Mesh> gate_mesh(float road_width, bool finish, int number = 0);
// The colour of a gate's number, and its strokes for a digit (a bit per segment a to g).
inline constexpr platform::Vec4 gate_number_colour{0.08f, 0.08f, 0.1f, 1.0f};
int gate_digit_strokes(int digit);
// A glowing diamond round its origin, shared by every pickup.
std::shared_ptr<const platform::Mesh> nitro_mesh();
// In the item's own axes, centred on the middle of its box (as its collider is).
std::shared_ptr<const platform::Mesh> scenery_mesh(const SceneryItem& item);
// A dome round the origin, drawn round each camera.
std::shared_ptr<const platform::Mesh> sky_mesh();

}  // namespace splitrace::scenes
