// Track files: every shipped track loads and makes a drivable loop; a broken file names itself and
// its fault in one line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <functional>
#include <set>
#include <string>

#include <nlohmann/json.hpp>

#include "scenes/track_data.h"
#include "scenes/track_meshes.h"
#include "scenes/track_path.h"

namespace splitrace::scenes {
namespace {

using platform::Vec3;

// File names without their extension; the first test below adds ".json" and looks for each in
// track_directory(). A track left out of this list gets none of that test's checks, and one added
// here must also carry a title no other track uses, since the titles are counted against the
// length of the list.
const char* const shipped[] = {"track1", "track2", "track3", "track4", "drift", "sprint",
                               "track7", "track8", "track9", "track10", "city"};

// What shape_of() measures on a path. The radius starts huge and the others at zero, so that
// taking minima and maxima works from the first sample; a path with no measurable bend keeps the
// radius of 1e9.
struct Shape {
    float min_radius = 1e9f;  // metres, level
    float max_grade = 0.0f;   // rise over run
    float climb = 0.0f;       // metres from lowest to highest point
    float longest_straight = 0.0f;  // metres without a bend tighter than 300 m
};

// Works on the samples alone, in two passes: two laps for the longest straight, then one lap for
// radius, grade and climb. A bend's radius is that of the circle through three points, the product
// of the triangle's sides over twice the cross product. Points (0,0), (3,0), (3,4) on the level
// give 3 * 4 * 5 / (2 * 12) = 2.5 m, half the hypotenuse, as a right angle should.
Shape shape_of(const TrackPath& path) {
    Shape s;
    const auto& p = path.samples();
    const std::size_t n = p.size();
    float lo = 1e9f, hi = -1e9f;
    float straight = 0.0f;
    // The loop is closed, so n samples have n gaps between them, the last leading back to the
    // first.
    const float step = path.length() / float(n);
    for (std::size_t i = 0; i < 2 * n; ++i) {  // twice round, so a straight over the start line counts whole
        // Adding n before taking 3 keeps the unsigned index from wrapping below zero at the first
        // samples; this needs at least 3 samples.
        const Vec3 a = p[(i + n - 3) % n].position, b = p[i % n].position, c = p[(i + 3) % n].position;
        // Heights are dropped so that a crest or a dip does not count as a bend.
        const Vec3 la(a.x, 0, a.z), lb(b.x, 0, b.z), lc(c.x, 0, c.z);
        const float cross = glm::length(glm::cross(lb - la, lc - lb));
        // Three points in line have a cross product near zero, which would divide by nothing; they
        // count as a radius of 1e9, that is, as straight.
        const float radius = cross > 1e-3f ? glm::length(lb - la) * glm::length(lc - lb) * glm::length(lc - la) / (2 * cross) : 1e9f;
        // The run grows by one step per sample and falls back to zero at the first bend of 300 m
        // or tighter. With 100 m of straight before the start line and 150 m after it, the first
        // lap alone would see two runs; carried into the second lap they make 250 m.
        straight = radius > 300.0f ? straight + step : 0.0f;
        // Going round twice would count a path without such a bend at double its length, so the
        // run is capped at one lap.
        s.longest_straight = std::max(s.longest_straight, std::min(straight, path.length()));
    }
    for (std::size_t i = 0; i < n; ++i) {
        // Over a few samples, so the spline's own wiggle between samples does not count.
        const Vec3 a = p[(i + n - 3) % n].position, b = p[i].position, c = p[(i + 3) % n].position;
        const Vec3 la(a.x, 0, a.z), lb(b.x, 0, b.z), lc(c.x, 0, c.z);
        const float cross = glm::length(glm::cross(lb - la, lc - lb));
        // Points in line are skipped here, which leaves the minimum as it was.
        if (cross > 1e-3f)
            s.min_radius = std::min(s.min_radius, glm::length(lb - la) * glm::length(lc - lb) * glm::length(lc - la) / (2 * cross));
        // Unlike the radius, the grade is taken between neighbouring samples, the last one against
        // the first, so a step in height where the loop closes shows up too.
        const Vec3 d = p[(i + 1) % n].position - b;
        // Downhill counts like uphill. A change of 1.5 m over 10 m of level run is 0.15, the limit
        // the shipped tracks must stay under.
        s.max_grade = std::max(s.max_grade, std::abs(d.y) / glm::length(Vec3(d.x, 0, d.z)));
        lo = std::min(lo, b.y), hi = std::max(hi, b.y);
    }
    s.climb = hi - lo;
    return s;
}

// Loads each track from disk as the game's data, builds its path and checks both. The EXPECT lines
// let the remaining tracks run after a failure, but the ground check is an ASSERT and ends the
// whole test at the first bad sample, and so does an exception from load_track() or the TrackPath
// constructor.
TEST(TrackFiles, EveryShippedTrackIsADrivableClosedLoop) {
    std::set<std::string> titles;
    for (const char* name : shipped) {
        SCOPED_TRACE(name);
        const TrackData track = load_track(track_directory() / (std::string(name) + ".json"));
        const TrackPath path(track);
        // The path is built from the centre line first; only then can things placed along or
        // beside the road be held against it, which is why this is a separate call after parsing.
        EXPECT_NO_THROW(path.check_placements(track));
        const Shape shape = shape_of(path);
        // A loop the bot can drive in well under a minute a lap, with bends it can take.
        EXPECT_GT(path.length(), 500.0f);
        EXPECT_LT(path.length(), 2500.0f);
        // The road reaches half its width to each side of the centre line, so on a 12 m road a
        // radius above 12 m leaves the inner kerb more than 6 m of its own.
        EXPECT_GT(shape.min_radius, track.road_width) << "bend radius " << shape.min_radius;
        EXPECT_LT(shape.max_grade, 0.15f);
        EXPECT_GE(track.grid.size(), 2u);
        titles.insert(track.title);

        // The ground rule never rises through the road.
        for (const TrackSample& s : path.samples())
            ASSERT_LE(ground_height(track, path, s.position.x, s.position.z), s.position.y - 0.02f) << s.distance;
    }
    // A set keeps one copy of equal titles, so two tracks sharing a title make it smaller than the
    // list.
    EXPECT_EQ(titles.size(), std::size(shipped)) << "eleven distinct layouts, each with its own name";
}

// Holds the tracks to the differences players should feel, in loose bounds, so a layout can be
// retouched without touching the test as long as its character stays.
TEST(TrackFiles, LayoutsHaveTheirCharacter) {
    auto shape = [](const char* name) {
        const TrackData t = load_track(track_directory() / (std::string(name) + ".json"));
        const TrackPath path(t);
        // The pair holds plain numbers copied out, so nothing in it refers to the track or path
        // that end with the lambda.
        return std::pair(shape_of(path), path.length());
    };
    const auto [drift, drift_length] = shape("drift");
    const auto [sprint, sprint_length] = shape("sprint");
    const auto [hills, hills_length] = shape("track7");
    EXPECT_LT(drift.min_radius, 30.0f) << "tight bends";
    EXPECT_LT(drift.longest_straight, 100.0f) << "no room to breathe";
    EXPECT_GT(sprint.longest_straight, 400.0f) << "long straights";
    EXPECT_GT(sprint_length, drift_length);
    EXPECT_GT(hills.climb, 20.0f) << "a real climb";
    const TrackData city = load_track(track_directory() / "city.json");
    EXPECT_GE(city.streets.size(), 8u) << "a grid of streets to roam";
    EXPECT_EQ(city.barrier_height, 0.0f) << "the city is open";
}

// A minimal valid file, as a base for the broken ones.
std::string valid_track(const std::string& replace_key = "", const std::string& with = "") {
    // The keys and values are spliced into the text as raw JSON, so a text value must bring its
    // own quotes. A key listed here with an empty `with` is left out, with a value it is replaced,
    // and a key not listed is added at the end. An added key needs a value: without one the text
    // ends in a bare colon and is no longer JSON.
    std::string fields[][2] = {
        {"road_width", "12"},
        {"centre_line", "[[0,0,0],[100,0,0],[100,0,100],[0,0,100]]"},
        {"gates", "[0.2,0.4,0.6,0.8]"},
        {"grid", "[{\"distance\":5,\"offset\":-3},{\"distance\":5,\"offset\":3}]"},
    };
    std::string text = "{";
    bool first = true;
    for (auto& [key, value] : fields) {
        // Skipping before `first` is cleared keeps the commas right even when the first field is
        // the one left out.
        if (key == replace_key && with.empty()) continue;
        text += (first ? "\"" : ",\"") + key + "\":" + (key == replace_key ? with : value);
        first = false;
    }
    if (!replace_key.empty() && std::none_of(std::begin(fields), std::end(fields), [&](auto& f) { return f[0] == replace_key; }))
        text += ",\"" + replace_key + "\":" + with;
    return text + "}";
}

TEST(TrackFiles, ABrokenFileIsOneLineNamingTheFileAndTheFault) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // Each case changes one thing in the valid file, so the fault named can only be that one. The
    // slot at offset 9 is off the road because a 12 m road reaches 6 m from its centre. The key
    // "bad\\nkey" carries a JSON escape that the parser turns into a real line break, which the
    // message must show as a space.
    const Case cases[] = {
        {"not JSON", "{\"road_width\": 12,", "t.json: not valid JSON: "},
        {"not an object", "[1, 2]", "t.json: the top level: expected an object"},
        {"no centre line", valid_track("centre_line"), "t.json: missing \"centre_line\""},
        {"too few points", valid_track("centre_line", "[[0,0,0],[50,0,0],[0,0,50]]"), "t.json: centre_line: needs at least 4 points"},
        {"a point not x, y, z", valid_track("centre_line", "[[0,0,0],[100,0],[100,0,100],[0,0,100]]"), "t.json: centre_line[1]: expected [x, y, z]"},
        {"a repeated point", valid_track("centre_line", "[[0,0,0],[0,0,0.5],[100,0,100],[0,0,100]]"), "t.json: centre_line[1]: less than 1 m"},
        {"three gates", valid_track("gates", "[0.2,0.4,0.6]"), "t.json: gates: expected the four gates"},
        {"gates out of order", valid_track("gates", "[0.2,0.6,0.4,0.8]"), "t.json: gates[2]: gates must follow in driving order"},
        {"a gate on the start line", valid_track("gates", "[0,0.4,0.6,0.8]"), "t.json: gates[0]: must be a fraction"},
        {"a gate as text", valid_track("gates", "[\"a\",0.4,0.6,0.8]"), "t.json: gates[0]: expected a number"},
        {"a misspelt key", valid_track("road_widht", "12"), "t.json: road_widht: unknown key"},
        {"no road", valid_track("road_width", "0"), "t.json: road_width: must be above 0"},
        {"no laps", valid_track("laps", "0"), "t.json: laps: expected a whole number from 1 to 99"},
        {"a bot that speeds up for bends", valid_track("bot_bend_slowing", "-1"), "t.json: bot_bend_slowing: must be from 0 to 10, not -1"},
        {"a bot aiming at its own feet", valid_track("bot_lead", "0"), "t.json: bot_lead: must be above 0"},
        {"one start slot", valid_track("grid", "[{\"distance\":5}]"), "t.json: grid: needs a start slot for each of two cars"},
        {"a slot off the road", valid_track("grid", "[{\"distance\":5,\"offset\":9},{\"distance\":5}]"), "t.json: grid[0].offset: off the road"},
        {"an unknown hazard", valid_track("hazards", "[{\"kind\":\"lava\",\"at\":0.5}]"), "t.json: hazards[0].kind: unknown kind \"lava\" (one of position, disqualify)"},
        {"a tree without a place", valid_track("scenery", "[{\"kind\":\"tree\"}]"), "t.json: scenery[0]: missing \"position\""},
        {"a number too large for the parser", valid_track("road_width", "1e400"), "t.json: not valid JSON: number overflow"},
        {"a key with a line break", valid_track("bad\\nkey", "1"), "t.json: bad key: unknown key"},
        {"a hazard with no height", valid_track("hazards", "[{\"kind\":\"position\",\"at\":0.5,\"size\":[4,0,2]}]"),
         "t.json: hazards[0].size: every side must be above 0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            parse_track(c.text, "t.json");
            // Reached only when parsing did not throw. The failure is not fatal, so the cases
            // after it still run.
            ADD_FAILURE() << "accepted";
        } catch (const TrackError& e) {
            const std::string message = e.what();
            // Searching backwards from position 0 can match only at the start, so this asks
            // whether the message begins with the expected text; what follows, such as the JSON
            // library's own wording, is free.
            EXPECT_EQ(message.rfind(c.message, 0), 0u) << message;
            EXPECT_EQ(message.find('\n'), std::string::npos) << message;
        }
    }
    // The base itself must parse, or the cases above would prove nothing about their own change.
    EXPECT_NO_THROW(parse_track(valid_track(), "t.json"));
}

// Each value the build sizes its work by is bounded: past the bound a file once made the load
// crash (a float overflowing to infinity), exhaust memory or run for minutes.
TEST(TrackFiles, ValuesBeyondWhatATrackCanHoldAreRefusedByName) {
    std::ifstream in(track_directory() / "track1.json");
    const nlohmann::json track1 = nlohmann::json::parse(in);
    struct Case {
        const char* what;
        std::function<void(nlohmann::json&)> edit;
        const char* message;
    };
    // The edits reach into entries that track1.json must have: at least three centre line points,
    // one piece of scenery and one grid slot. On a value that is not const, the JSON library's []
    // creates a missing entry instead of failing, so a thinner file would be refused for another
    // reason than the one expected.
    const Case cases[] = {
        {"a coordinate beyond a float", [](auto& t) { t["centre_line"][2][0] = -1e39; },
         "track1.json: centre_line[2][0]: must be from -2000 to 2000, not -1e+39"},
        {"a coordinate far out", [](auto& t) { t["centre_line"][0][2] = 1.5e12; }, "track1.json: centre_line[0][2]: must be from"},
        {"a height far up", [](auto& t) { t["centre_line"][0][1] = 600; }, "track1.json: centre_line[0][1]: must be from -500 to 500"},
        {"waypoints a micron apart", [](auto& t) { t["waypoint_spacing"] = 0.000001; }, "track1.json: waypoint_spacing: must be from 2 to 200"},
        {"samples a micron apart", [](auto& t) { t["sample_spacing"] = 0.000001; }, "track1.json: sample_spacing: must be from 2 to 50"},
        {"ground to the horizon", [](auto& t) { t["ground_margin"] = 100000; }, "track1.json: ground_margin: must be from 0 to 200"},
        {"a road a kilometre wide", [](auto& t) { t["road_width"] = 1000; }, "track1.json: road_width: must be from 0 to 50"},
        {"a wall to the sky", [](auto& t) { t["barrier_height"] = 1e30; }, "track1.json: barrier_height: must be from 0 to 20"},
        {"a huge building", [](auto& t) { t["scenery"][0]["size"] = {10, 1e6, 10}; }, "track1.json: scenery[0].size[1]: must be from 0 to 200"},
        {"scenery far out", [](auto& t) { t["scenery"][0]["position"] = {3e38, 0, 0}; }, "track1.json: scenery[0].position[0]: must be from"},
        {"a forest of trees", [](auto& t) { t["scenery"] = nlohmann::json::array(); for (int i = 0; i < 2001; ++i) t["scenery"].push_back({{"kind", "tree"}, {"position", {0, 0, 0}}}); },
         "track1.json: scenery: holds 2001 entries, more than the 2000 a track can hold"},
        {"a slot far down the road", [](auto& t) { t["grid"][0]["distance"] = 1e9; }, "track1.json: grid[0].distance: must be from 0 to 200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A fresh copy for each case, so no edit carries over into the next.
        nlohmann::json track = track1;
        c.edit(track);
        try {
            // Turned back into text so that the edited track goes through the same parser as a
            // file.
            const TrackData t = parse_track(track.dump(), "track1.json");
            TrackPath(t).check_placements(t);
            ADD_FAILURE() << "accepted";
        } catch (const TrackError& e) {
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(TrackFiles, LayoutFaultsFoundOnceTheCurveIsKnown) {
    struct Case {
        const char* what;
        std::string text;
        const char* message;
    };
    // valid_track() changes one key, so the first case swaps the centre line in the finished text.
    // It finds the place by the opening points and takes the length from the full literal; both
    // must match the default centre line in valid_track(), or the swap throws or cuts the text
    // wrongly.
    const Case cases[] = {
        // A 20 m wide road round a 24 m square folds its inner kerb over itself.
        {"a bend too tight", valid_track("road_width", "20").replace(valid_track("road_width", "20").find("[[0,0,0],[100,0,0]"),
                                                                      std::string("[[0,0,0],[100,0,0],[100,0,100],[0,0,100]]").size(),
                                                                      "[[0,0,0],[24,0,0],[24,0,24],[0,0,24]]"),
         "t.json: the bend at "},
        {"a tree on the road", valid_track("scenery", "[{\"kind\":\"tree\",\"position\":[1,0,2],\"size\":[2,8,2]}]"),
         "t.json: scenery[0] stands on the road"},
        {"a pickup off the road", valid_track("nitro", "[{\"at\":0.5,\"offset\":7}]"), "t.json: nitro[0] lies off the road"},
        // Every point within bounds, but the line criss-crosses the square into a lap of 18 km.
        {"a lap too long", valid_track("centre_line", "[[-1900,0,-1900],[1900,0,1900],[1900,0,-1900],[-1900,0,1900]]"),
         "t.json: centre_line: the lap is 18"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            // A fault may surface in parsing, in building the path or in checking the placements;
            // all three stand in the try, and "accepted" means that none of them threw.
            const TrackData track = parse_track(c.text, "t.json");
            TrackPath(track).check_placements(track);
            ADD_FAILURE() << "accepted";
        } catch (const TrackError& e) {
            // Only the start is compared, so "the lap is 18" leaves the further digits open: the
            // straight lines between the four points already add up to about 18.3 km.
            EXPECT_EQ(std::string(e.what()).rfind(c.message, 0), 0u) << e.what();
        }
    }
}

TEST(TrackFiles, AMissingFileSaysItCannotBeRead) {
    const std::filesystem::path missing = std::filesystem::path("no-such-dir") / "gone.json";
    try {
        load_track(missing);
        ADD_FAILURE() << "accepted";
    } catch (const TrackError& e) {
        // The whole message is compared, and the path is printed through the same string() call,
        // so the separator is right on every platform.
        EXPECT_EQ(std::string(e.what()), missing.string() + ": cannot be read");
    }
}

TEST(TrackPath, SamplesEvenlyAndWrapsDistances) {
    const TrackData track = parse_track(valid_track(), "t.json");
    const TrackPath path(track);
    const auto& s = path.samples();
    // The length along the curve over the number of gaps. The straight distance between two
    // samples is a little shorter than the curve in a bend, hence the 5 percent allowed below.
    const float step = path.length() / float(s.size());
    for (std::size_t i = 1; i < s.size(); ++i)
        EXPECT_NEAR(glm::length(s[i].position - s[i - 1].position), step, step * 0.05f) << i;
    // One lap and 10 m must land where 10 m does, and 10 m before the start where the lap's length
    // less 10 m does.
    EXPECT_NEAR(glm::length(path.at_distance(path.length() + 10.0f).position - path.at_distance(10.0f).position), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(path.at_distance(-10.0f).position - path.at_distance(path.length() - 10.0f).position), 0.0f, 1e-3f);
    EXPECT_NEAR(glm::length(s[0].position - Vec3(0.0f)), 0.0f, 1e-3f) << "the start line is the first point";
    // The right hand is level and square to the road.
    for (const TrackSample& p : s) {
        EXPECT_NEAR(p.right.y, 0.0f, 1e-5f);
        // The forward direction is flattened first, because on a slope it tilts while the right
        // hand stays level.
        EXPECT_NEAR(glm::dot(p.right, Vec3(p.forward.x, 0, p.forward.z)), 0.0f, 1e-4f);
    }
}

TEST(TrackMeshes, RoadAndBarriersCloseTheLoop) {
    const TrackData track = parse_track(valid_track(), "t.json");
    const TrackPath path(track);
    const std::size_t n = path.samples().size();
    const auto road = make_road_mesh(path, track.road_width);
    EXPECT_EQ(road.vertices.size(), 2 * n);
    // Two vertices per sample, one quad per gap and two triangles per quad. With 40 samples that
    // is 240 indices; a strip left open between the last sample and the first would have 234.
    EXPECT_EQ(road.indices.size(), 6 * n);
    EXPECT_TRUE(std::all_of(road.indices.begin(), road.indices.end(), [&](auto i) { return i < road.vertices.size(); }));
    const auto walls = make_barrier_blocks(path, track.road_width, track.barrier_height);
    EXPECT_LT(walls.size(), n) << "straights take few blocks";
    for (const BarrierBlock& b : walls) {
        // Each block stands just off the kerb, from under the road to above it.
        const float from_centre = path.nearby(b.centre.x, b.centre.z, 0.0f).distance;
        // A block's centre lies half its thickness beyond the face towards the road; taking that
        // off gives the face, which should be at half the road's width, 6 m on this 12 m road.
        EXPECT_NEAR(from_centre - barrier_thickness / 2, track.road_width / 2, barrier_tolerance);
        EXPECT_GT(b.size.y, track.barrier_height);
    }
    const auto ground = make_ground_mesh(track, path);
    EXPECT_TRUE(std::all_of(ground.indices.begin(), ground.indices.end(), [&](auto i) { return i < ground.vertices.size(); }));
}

}  // namespace
}  // namespace splitrace::scenes
