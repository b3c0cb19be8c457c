// The centre line of a track as an evenly sampled closed curve (a centripetal Catmull-Rom spline
// through the file's control points), with the frames that the meshes, gates, grid and waypoints
// are placed by. Built once per scene build; plain data, no engine objects.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/math.h"
#include "scenes/track_data.h"

namespace splitrace::scenes {

struct TrackSample {
    platform::Vec3 position{0.0f};
    platform::Vec3 forward{0.0f, 0.0f, 1.0f};  // unit tangent in driving order, with the slope
    platform::Vec3 right{1.0f, 0.0f, 0.0f};    // unit, level: the road has no camber
    float distance = 0.0f;                      // metres from the start line along the centre
    // The rotation that faces along the road, level (heading only).
    platform::Quat heading() const;
    // The point `offset` metres to the right of the centre, `up` metres above the road.
    platform::Vec3 beside(float offset, float up = 0.0f) const { return position + right * offset + platform::Vec3(0, up, 0); }
};

class TrackPath {
public:
    // Throws TrackError when the road would fold over itself in a bend too tight for its width.
    explicit TrackPath(const TrackData& track);

    float length() const { return length_; }
    // Evenly spaced, about `sample_spacing` apart; the first is the start line. The loop closes
    // from the last sample back to the first.
    const std::vector<TrackSample>& samples() const { return samples_; }
    // Wraps around the loop; interpolates between samples.
    TrackSample at_distance(float distance) const;
    TrackSample at_fraction(float fraction) const { return at_distance(fraction * length_); }

    // The lowest road height within `radius` metres (level distance) of (x, z), or the height of
    // the nearest sample when none is that close; and that nearest level distance.
    struct Nearby {
        float height = 0.0f;
        float distance = 0.0f;
    };
    Nearby nearby(float x, float z, float radius) const;
    // nearby(x, z, radius).height alone: on a level track every answer is the one height, found
    // without a search.
    float height_near(float x, float z, float radius) const;
    // The whole lap at one height.
    bool level() const { return level_; }

    // Throws TrackError when something the file places would stand where it must not: scenery on
    // the road or a street, a pickup or hazard off the end of the road.
    void check_placements(const TrackData& track) const;

private:
    void build_tree();

    std::vector<TrackSample> samples_;
    float length_ = 0.0f;
    // The height every segment has at every point when the whole lap is level (the same y
    // throughout), as the search would work it out.
    bool level_ = false;
    float level_height_ = 0.0f;
    // A tree of level boxes over runs of consecutive segments (segment i runs from sample i to the
    // next), so that nearby() looks at the few runs that can be near a point and not the whole lap:
    // the ground mesh asks for each of its thousands of vertices, most of them far from the road,
    // where a search by distance has to reach out a long way.
    struct Node {
        float min_x, min_z, max_x, max_z;
        std::uint32_t first, last;  // the segments [first, last)
        std::int32_t left = -1, right = -1;  // children, or -1 for a leaf
    };
    std::vector<Node> nodes_;  // nodes_[0] is the root
};

}  // namespace splitrace::scenes
