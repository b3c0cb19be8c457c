// A track as its file describes it: the closed centre line in driving order, the road, the four
// gates and the start line, the waypoint spacing, nitro pickups, hazard volumes, the start grid and
// the scenery. Loaded from assets/tracks/*.json; a broken file throws TrackError with one line
// naming the file and the fault.
#pragma once

#include <array>
#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/math.h"

namespace splitrace::scenes {

class TrackError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Something placed beside the road, at a fraction `at` of the lap from the start line and
// `offset` metres to the right of the centre line (negative: left).
struct TrackMarker {
    float at = 0.0f;
    float offset = 0.0f;
};

// A start slot, `distance` metres past the start line and `offset` metres right of the centre.
struct GridSlot {
    float distance = 5.0f;
    float offset = 0.0f;
};

enum class HazardKind {
    // A position check across the road, beside the ones the scene lays past every gate: each player
    // through it reads their true place.
    Position,
    // A volume off the road (under a drop, beyond a barrier): a player landing in it loses.
    Disqualify,
};

struct Hazard {
    HazardKind kind = HazardKind::Position;
    TrackMarker place;
    platform::Vec3 size{10.0f, 4.0f, 2.0f};  // metres: across, up, along the road
    float drop = 0.0f;                       // metres below the road
};

enum class SceneryKind { Tree, Building, Rock, Stand };

struct SceneryItem {
    SceneryKind kind = SceneryKind::Tree;
    platform::Vec3 position{0.0f};  // metres, world; y is added to the ground height below it
    platform::Vec3 size{1.0f};      // metres
    float heading = 0.0f;           // degrees
};

// A straight street of the city grid, from `from` to `to` (world, metres), `width` wide.
struct Street {
    platform::Vec3 from{0.0f};
    platform::Vec3 to{0.0f};
    float width = 10.0f;
};

struct TrackData {
    std::string file;   // where it was read from, for messages
    std::string title;  // shown on the start banner
    int laps = 3;
    float road_width = 12.0f;       // metres, kerb to kerb
    float barrier_height = 1.5f;    // metres; 0 leaves the road open (the city)
    float sample_spacing = 4.0f;    // metres between centre-line samples of the meshes
    std::vector<platform::Vec3> centre_line;  // control points of a closed curve, driving order
    std::array<float, 4> gates{};   // fractions of the lap, increasing, in (0, 1)
    float waypoint_spacing = 12.0f; // metres between the bot's waypoints
    float ground_margin = 80.0f;    // metres the ground reaches beyond the road
    float bot_speed_kmh = 65.0f;    // the bot's speed cap: lower where its bends are tight
    // How much the bot slows for the bend ahead: its cap divided by 1 + this × the radians of turn
    // over its bend look-ahead. 0: it never slows (nor brakes).
    float bot_bend_slowing = 0.0f;
    // Metres down the road from a waypoint's point of the road to the point it aims at: the longer,
    // the more the bot turns in for a bend.
    float bot_lead = 8.0f;
    std::vector<GridSlot> grid;     // start slots: player 1, then player 2 or the bot
    std::vector<TrackMarker> nitro;
    std::vector<Hazard> hazards;
    std::vector<SceneryItem> scenery;
    std::vector<Street> streets;    // extra open road (the city grid)
};

// Reads and checks a track file. Throws TrackError("<file>: <fault>") on any fault.
TrackData load_track(const std::filesystem::path& file);
// The same from text already in memory; `file` only names it in messages.
TrackData parse_track(const std::string& text, const std::string& file);

// Where the game's track files live: assets/tracks of the source tree unless a test points it
// elsewhere.
std::filesystem::path track_directory();
void set_track_directory(std::filesystem::path directory);

}  // namespace splitrace::scenes
