// The static triangle meshes of a track: the road ribbon, the barrier walls along both kerbs, the
// ground sheet under and around it, and the city's extra streets. Triangle meshes, not boxes: a
// wheel ray over one huge box misses, and meshes follow the hills.
#pragma once

#include "platform/collider.h"
#include "scenes/track_data.h"
#include "scenes/track_path.h"

namespace splitrace::scenes {

inline constexpr float ground_cell = 16.0f;        // metres: one ground square

platform::TriangleMesh make_road_mesh(const TrackPath& path, float road_width);
// One block of a barrier wall: a solid box, so a car pressed hard into the wall is pushed back to
// the road side (a wall of bare triangles can let it through to the far side).
struct BarrierBlock {
    platform::Vec3 centre{0.0f};
    platform::Quat rotation{1.0f, 0.0f, 0.0f, 0.0f};
    platform::Vec3 size{1.0f};  // across, up, along
};
inline constexpr float barrier_thickness = 1.5f;  // metres
// Metres a block's face may stand off the kerb's curve: in a bend the wall is a polygon, its
// corners on the kerb. Fewer blocks mean fewer physics objects.
inline constexpr float barrier_tolerance = 0.5f;
// Metres the road's collider reaches on past each kerb on a walled track, under the barrier: on
// the inside of a bend a block's face stands up to barrier_tolerance off the kerb, and without a
// floor there a wheel drops into the slot, where the road is raised right down to the ground. The
// block always covers the shelf, so it is never seen.
inline constexpr float barrier_shelf = barrier_tolerance + 0.5f;
static_assert(barrier_shelf + barrier_tolerance <= barrier_thickness, "the shelf stays under the wall");
// Both walls as blocks standing on the kerbs and reaching `height` above the road: long blocks on
// straights, short ones in bends, their road faces meeting end to end along the kerb.
std::vector<BarrierBlock> make_barrier_blocks(const TrackPath& path, float road_width, float height);
platform::TriangleMesh make_street_mesh(const std::vector<Street>& streets);
// The ground sheet's square: its corner of least x and z, and its cells along x and z.
struct GroundExtent {
    float x0 = 0.0f, z0 = 0.0f;
    int nx = 0, nz = 0;
};
GroundExtent ground_extent(const TrackData& track, const TrackPath& path);
// Metres of an edge wall: as thick and high as no car gets over.
inline constexpr float edge_thickness = 2.0f;
inline constexpr float edge_height = 3.0f;
// The walls round an open track's ground sheet, standing on it just inside its edge.
std::vector<BarrierBlock> make_edge_blocks(const TrackData& track, const TrackPath& path);
platform::TriangleMesh make_ground_mesh(const TrackData& track, const TrackPath& path);
// Metres the ground sheet sits under the road: deep enough to never show through under barriers,
// a mere kerb on an open road (the city) so cars drive off and on it freely.
float ground_below_road(const TrackData& track);
// The height of the ground sheet's rule at (x, z); the mesh is this sampled at its vertices.
float ground_height(const TrackData& track, const TrackPath& path, float x, float z);

}  // namespace splitrace::scenes
