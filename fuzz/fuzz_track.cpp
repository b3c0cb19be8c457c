// A track file as the race scene's first stage reads it: parsed, its centre line sampled, its
// placements checked and its meshes made. Every input loads or is one TrackError line.
#include "fuzz_input.h"
#include "scenes/track_data.h"
#include "scenes/track_meshes.h"
#include "scenes/track_path.h"

using namespace splitrace;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    try {
        const scenes::TrackData track = scenes::parse_track(std::string(fuzz::text(data, size)), "fuzz.json");
        const scenes::TrackPath path(track);
        path.check_placements(track);
        scenes::make_road_mesh(path, track.road_width);
        scenes::make_barrier_blocks(path, track.road_width, track.barrier_height);
        scenes::make_street_mesh(track.streets);
        scenes::make_ground_mesh(track, path);
    } catch (const scenes::TrackError& e) {
        fuzz::expect_one_line(e.what(), "fuzz.json");
    }
    return 0;
}
