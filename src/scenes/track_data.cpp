/*
 * Turns the JSON text of a track into a TrackData, or stops at the first fault met with a
 * TrackError that names the file and the entry. load_track reads the file under a size cap and
 * hands the text to parse_track, which refuses unknown keys, reads the single values over the
 * defaults in TrackData, then passes the same document and TrackData through the read_ functions.
 * They take their values through a Reader, which checks type and range before anything is stored.
 * The road width has to be read before the start grid, whose offsets are checked against it. The
 * only changeable state kept between calls is the directory override, which load_track does not
 * consult: it opens the path it is given.
 */
#include "scenes/track_data.h"

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <set>
#include <string_view>

#include <nlohmann/json.hpp>

#include "platform/assets.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/text_file.h"

namespace splitrace::scenes {

namespace {

using nlohmann::json;
using platform::Vec3;

// An empty path means no override. The static lives inside the function, so it is built on first
// use, whichever caller comes first.
std::filesystem::path& directory_override() {
    static std::filesystem::path directory;
    return directory;
}

// What a track can sensibly hold. Every value the scene build sizes work or memory by has a
// bound, so no file can make a load run out of memory or run for minutes: the largest shipped
// track spans about 700 m and laps in about 2 km.
constexpr double max_reach = 2000.0;       // metres from the origin, level, of anything placed
// Also bounds how far a hazard may drop.
constexpr double max_height = 500.0;       // metres above or below the origin
// Also the bound for marker offsets, start slot distances and offsets, and street widths, so
// changing it moves those limits too.
constexpr double max_size = 200.0;         // metres: a side of a hazard volume or of scenery
constexpr std::size_t max_points = 500;    // control points of the centre line
constexpr std::size_t max_grid = 24;       // start slots
constexpr std::size_t max_items = 2000;    // scenery items
// Applied to each of the two lists on its own, so a track may hold 200 pickups and 200 hazards.
constexpr std::size_t max_markers = 200;   // nitro pickups, and hazards
constexpr std::size_t max_streets = 200;

// Reads one JSON value with the path to it, so a fault names the exact entry ("gates[2]").
class Reader {
public:
    // Keeps a reference, not a copy: the string must outlive the reader.
    Reader(const std::string& file) : file_(file) {}

    // Does not return, which lets functions with a result end in a call to it. An empty `where`
    // stands for the top level and leaves the path out of the message.
    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        // Keys come from the file and may hold any character; the message stays one line.
        throw TrackError(platform::one_line(file_ + ": " + (where.empty() ? what : where + ": " + what)));
    }

    // Without this a misspelt optional key would pass unnoticed and its default be used: "ofset"
    // in the third start slot is reported as "grid[2].ofset: unknown key". The caller must have
    // checked that the value is an object.
    void only_keys(const json& object, const std::string& where, std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (std::string_view k : keys) known = known || key == k;
            if (!known) fail(where.empty() ? key : where + "." + key, "unknown key");
        }
    }

    // The reference points into the parsed document and is good only as long as that is.
    const json& member(const json& object, const std::string& where, const char* key) const {
        auto it = object.find(key);
        if (it == object.end()) fail(where, std::string("missing \"") + key + "\"");
        return *it;
    }

    // A number within [low, high], checked before it is narrowed: a double too large for a float
    // would become infinity, and the lap's length NaN.
    float number(const json& value, const std::string& where, double low, double high) const {
        // Types are tested before get(), which would otherwise throw the JSON library's own
        // exception instead of a TrackError.
        if (!value.is_number()) fail(where, "expected a number");
        const double x = value.get<double>();
        // NaN compares false with both bounds, so the range check below would let it through.
        if (!std::isfinite(x)) fail(where, "expected a finite number");
        if (x < low || x > high) fail(where, "must be from " + text(low) + " to " + text(high) + ", not " + text(x));
        // Rounding to float cannot step outside the range, as the bounds in use are whole numbers
        // a float holds exactly. It can land on a bound, though, which is why positive() and
        // fraction() test the result again.
        return static_cast<float>(x);
    }
    // A missing key gives the fallback as it is, without a range check. A key that is present must
    // hold a valid number; null does not count as missing.
    float number(const json& object, const std::string& where, const char* key, float fallback, double low,
                 double high) const {
        auto it = object.find(key);
        return it == object.end() ? fallback : number(*it, join(where, key), low, high);
    }
    // Above 0 and at most `high`.
    float positive(const json& object, const std::string& where, const char* key, float fallback, double high) const {
        const float x = number(object, where, key, fallback, 0.0, high);
        // number() lets 0 itself through, so it is refused here. The test is on the float: 1e-60
        // in the file narrows to 0 and is refused as well.
        if (!(x > 0.0f)) fail(join(where, key), "must be above 0");
        return x;
    }
    float fraction(const json& value, const std::string& where) const {
        const float x = number(value, where, 0.0, 1.0);
        // Both ends are excluded, again after narrowing: 0.99999999999 becomes 1.0f and fails.
        if (!(x > 0.0f && x < 1.0f)) fail(where, "must be a fraction of the lap between 0 and 1");
        return x;
    }

    // A point of the world: within `max_reach` of the origin across, `max_height` up or down.
    Vec3 place(const json& value, const std::string& where) const {
        if (!value.is_array() || value.size() != 3) fail(where, "expected [x, y, z]");
        // Each axis is checked alone, so a corner point may lie about 2828 m from the origin. The
        // order in which the three arguments are evaluated is unspecified, so with two bad
        // coordinates either may be the one reported.
        return Vec3(number(value[0], where + "[0]", -max_reach, max_reach),
                    number(value[1], where + "[1]", -max_height, max_height),
                    number(value[2], where + "[2]", -max_reach, max_reach));
    }
    // A box's sides, each above 0 and at most `max_size`.
    Vec3 size(const json& value, const std::string& where) const {
        if (!value.is_array() || value.size() != 3) fail(where, "expected [x, y, z]");
        Vec3 v;
        for (int i = 0; i < 3; ++i) {
            v[i] = number(value[std::size_t(i)], where + "[" + std::to_string(i) + "]", 0.0, max_size);
            if (!(v[i] > 0.0f)) fail(where, "every side must be above 0");
        }
        return v;
    }

    const json& array(const json& object, const std::string& where, const char* key, bool required,
                      std::size_t most) const {
        // Stands in for a missing optional list, so callers can loop over the result without a
        // special case. It is static because a reference to it is returned.
        static const json empty = json::array();
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) fail(where, std::string("missing \"") + key + "\"");
            return empty;
        }
        if (!it->is_array()) fail(join(where, key), "expected a list");
        // Checked before any entry is read, so an overlong list is refused before work is done for
        // its entries.
        if (it->size() > most)
            fail(join(where, key), "holds " + std::to_string(it->size()) + " entries, more than the " +
                                       std::to_string(most) + " a track can hold");
        return *it;
    }

    // Hands the value back so that the check can sit inside another call, as read_markers does
    // with only_keys().
    const json& object(const json& value, const std::string& where) const {
        if (!value.is_object()) fail(where, "expected an object");
        return value;
    }

    // join("grid[2]", "offset") gives "grid[2].offset"; join("", "laps") gives "laps".
    static std::string join(const std::string& where, const char* key) {
        return where.empty() ? std::string(key) : where + "." + key;
    }
    static std::string index(const char* key, std::size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; }
    // %g keeps six significant digits, so 2000 reads "2000" and a value just past a bound may
    // print the same as the bound. The longest result fits the buffer with room to spare.
    static std::string text(double x) {
        char text[32];
        std::snprintf(text, sizeof text, "%g", x);
        return text;
    }

private:
    const std::string& file_;
};

// Callers must name Kind, since it cannot be deduced from a nested braced list. The match is
// exact, case included: "Tree" fails with "one of tree, building, rock, stand". The list of names
// is complete only when no entry matched, which is the only time it is used.
template <class Kind>
Kind kind_named(const Reader& r, const json& value, const std::string& where,
                std::initializer_list<std::pair<std::string_view, Kind>> kinds) {
    if (!value.is_string()) r.fail(where, "expected a kind name");
    const std::string name = value.get<std::string>();
    std::string known;
    for (const auto& [n, k] : kinds) {
        if (name == n) return k;
        known += (known.empty() ? "" : ", ") + std::string(n);
    }
    r.fail(where, "unknown kind \"" + name + "\" (one of " + known + ")");
}

// Reads only the position shared by pickups and hazards; the caller has already checked that the
// entry is an object and which keys it holds. The offset is not held to the road, so a hazard can
// lie beside it.
TrackMarker marker(const Reader& r, const json& entry, const std::string& where) {
    TrackMarker m;
    m.at = r.fraction(r.member(entry, where, "at"), Reader::join(where, "at"));
    m.offset = r.number(entry, where, "offset", 0.0f, -max_size, max_size);
    return m;
}

// The centre line, a closed loop, and the four gates along it.
void read_course(Reader& r, const json& doc, TrackData& t) {
    const json& line = r.array(doc, "", "centre_line", true, max_points);
    for (std::size_t i = 0; i < line.size(); ++i) t.centre_line.push_back(r.place(line[i], Reader::index("centre_line", i)));
    if (t.centre_line.size() < 4) r.fail("centre_line", "needs at least 4 points for a closed loop");
    for (std::size_t i = 0; i < t.centre_line.size(); ++i) {
        // The modulo also pairs the last point with the first. A file that repeats its first point
        // to close the loop therefore fails, reported at centre_line[0]; the loop closes by
        // itself.
        const Vec3 a = t.centre_line[i], b = t.centre_line[(i + 1) % t.centre_line.size()];
        // Height is left out, so two points one above the other count as 0 m apart.
        if (glm::length(Vec3(b.x - a.x, 0.0f, b.z - a.z)) < 1.0f)
            r.fail(Reader::index("centre_line", (i + 1) % t.centre_line.size()), "less than 1 m from the point before it");
    }

    const json& gates = r.array(doc, "", "gates", true, 4);
    // More than four were refused by array() above; this catches fewer, before the loop indexes
    // entries that are not there.
    if (gates.size() != 4) r.fail("gates", "expected the four gates in driving order");
    for (std::size_t i = 0; i < 4; ++i) {
        t.gates[i] = r.fraction(gates[i], Reader::index("gates", i));
        // Strictly increasing: 0.2, 0.5, 0.5, 0.8 fails at gates[2].
        if (i > 0 && !(t.gates[i] > t.gates[i - 1])) r.fail(Reader::index("gates", i), "gates must follow in driving order");
    }
}

// The start slots, each on the road.
void read_grid(Reader& r, const json& doc, TrackData& t) {
    const json& grid = r.array(doc, "", "grid", true, max_grid);
    if (grid.size() < 2) r.fail("grid", "needs a start slot for each of two cars");
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const std::string where = Reader::index("grid", i);
        const json& e = r.object(grid[i], where);
        r.only_keys(e, where, {"distance", "offset"});
        GridSlot s;
        const json& distance = r.member(e, where, "distance");
        // Only gives a clearer message than the range check would. A value that is not a number
        // falls through to number(), which reports it.
        if (distance.is_number() && distance.get<double>() < 0.0)
            r.fail(where + ".distance", "slots stand past the start line, so not below 0");
        s.distance = r.number(distance, where + ".distance", 0.0, max_size);
        s.offset = r.number(e, where, "offset", 0.0f, -max_size, max_size);
        // Needs the road width already read. At the default 12 m an offset may be from -6 to 6;
        // the slot's middle is tested, not the width of a car.
        if (std::abs(s.offset) > t.road_width / 2) r.fail(where + ".offset", "off the road");
        t.grid.push_back(s);
    }
}

// The nitro pick-ups and the hazards along the lap.
void read_markers(Reader& r, const json& doc, TrackData& t) {
    const json& nitro = r.array(doc, "", "nitro", false, max_markers);
    for (std::size_t i = 0; i < nitro.size(); ++i) {
        const std::string where = Reader::index("nitro", i);
        r.only_keys(r.object(nitro[i], where), where, {"at", "offset"});
        t.nitro.push_back(marker(r, nitro[i], where));
    }

    const json& hazards = r.array(doc, "", "hazards", false, max_markers);
    for (std::size_t i = 0; i < hazards.size(); ++i) {
        const std::string where = Reader::index("hazards", i);
        const json& e = r.object(hazards[i], where);
        // Includes "at" and "offset" because marker() reads them from this same entry.
        r.only_keys(e, where, {"kind", "at", "offset", "size", "drop"});
        Hazard h;
        h.kind = kind_named<HazardKind>(r, r.member(e, where, "kind"), where + ".kind",
                                        {{"position", HazardKind::Position},
                                         {"disqualify", HazardKind::Disqualify}});
        h.place = marker(r, e, where);
        if (auto it = e.find("size"); it != e.end()) h.size = r.size(*it, where + ".size");
        // A negative drop raises the volume above the road.
        h.drop = r.number(e, where, "drop", 0.0f, -max_height, max_height);
        t.hazards.push_back(h);
    }
}

// The scenery beside the road and the streets off it.
void read_scenery(Reader& r, const json& doc, TrackData& t) {
    const json& scenery = r.array(doc, "", "scenery", false, max_items);
    for (std::size_t i = 0; i < scenery.size(); ++i) {
        const std::string where = Reader::index("scenery", i);
        const json& e = r.object(scenery[i], where);
        r.only_keys(e, where, {"kind", "position", "size", "heading"});
        SceneryItem s;
        s.kind = kind_named<SceneryKind>(r, r.member(e, where, "kind"), where + ".kind",
                                         {{"tree", SceneryKind::Tree},
                                          {"building", SceneryKind::Building},
                                          {"rock", SceneryKind::Rock},
                                          {"stand", SceneryKind::Stand}});
        s.position = r.place(r.member(e, where, "position"), where + ".position");
        if (auto it = e.find("size"); it != e.end()) s.size = r.size(*it, where + ".size");
        s.heading = r.number(e, where, "heading", 0.0f, -360.0, 360.0);
        t.scenery.push_back(s);
    }

    const json& streets = r.array(doc, "", "streets", false, max_streets);
    for (std::size_t i = 0; i < streets.size(); ++i) {
        const std::string where = Reader::index("streets", i);
        const json& e = r.object(streets[i], where);
        r.only_keys(e, where, {"from", "to", "width"});
        Street s;
        s.from = r.place(r.member(e, where, "from"), where + ".from");
        s.to = r.place(r.member(e, where, "to"), where + ".to");
        // The fallback is the width Street starts with, so the default is stated once, in the
        // struct.
        s.width = r.positive(e, where, "width", s.width, max_size);
        if (glm::length(s.to - s.from) < 1.0f) r.fail(where, "a street shorter than 1 m");
        t.streets.push_back(s);
    }
}

}  // namespace

TrackData parse_track(const std::string& text, const std::string& file) {
    Reader r(file);
    json doc;
    if (std::string why = platform::parse_json(text, doc); !why.empty()) r.fail("", why);
    r.object(doc, "the top level");
    // A new setting has to be added here as well as read below, or files that use it are refused.
    r.only_keys(doc, "", {"title", "laps", "road_width", "barrier_height", "sample_spacing", "centre_line", "gates",
                          "waypoint_spacing", "ground_margin", "bot_speed_kmh", "bot_bend_slowing", "bot_lead", "grid", "nitro", "hazards", "scenery", "streets"});

    TrackData t;
    t.file = file;
    if (auto it = doc.find("title"); it != doc.end()) {
        if (!it->is_string()) r.fail("title", "expected text");
        t.title = it->get<std::string>();
    }
    if (auto it = doc.find("laps"); it != doc.end()) {
        // Read as long long so the range is tested before narrowing: 4294967297 would turn into 1
        // in a 32-bit int. 3.0 is refused too, since the parser stores it as a floating-point
        // number.
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 99)
            r.fail("laps", "expected a whole number from 1 to 99");
        t.laps = it->get<int>();
    }
    // Each default is the field's own initial value, passed in as the fallback.
    t.road_width = r.positive(doc, "", "road_width", t.road_width, 50.0);
    // Not positive(), since 0 is a valid height: it leaves the road open.
    t.barrier_height = r.number(doc, "", "barrier_height", t.barrier_height, 0.0, 20.0);
    // The mesh and waypoint counts grow as the lap over these spacings: a car's length at least.
    t.sample_spacing = r.number(doc, "", "sample_spacing", t.sample_spacing, 2.0, 50.0);
    // Over a 2 km lap the default 12 m gives about 167 waypoints, the smallest spacing about 1000.
    t.waypoint_spacing = r.number(doc, "", "waypoint_spacing", t.waypoint_spacing, 2.0, 200.0);
    t.ground_margin = r.positive(doc, "", "ground_margin", t.ground_margin, 200.0);
    t.bot_speed_kmh = r.positive(doc, "", "bot_speed_kmh", t.bot_speed_kmh, 400.0);
    t.bot_bend_slowing = r.number(doc, "", "bot_bend_slowing", t.bot_bend_slowing, 0.0, 10.0);
    t.bot_lead = r.positive(doc, "", "bot_lead", t.bot_lead, 100.0);

    // Must come after the single values above, because read_grid() uses t.road_width. Beyond that,
    // the order only decides which of several faults is reported.
    read_course(r, doc, t);
    read_grid(r, doc, t);
    read_markers(r, doc, t);
    read_scenery(r, doc, t);
    return t;
}

TrackData load_track(const std::filesystem::path& file) {
    // A track is a few kilobytes; a megabyte is already far more points than a track is built from.
    constexpr std::uintmax_t max_bytes = 1 << 20;
    const platform::ReadText read = platform::read_text_file(file, max_bytes);
    // An unreadable file and a faulty one both end in a TrackError, so a caller has one type to
    // catch.
    if (!read.text) throw TrackError(file.string() + ": " + read.fault);
    return parse_track(*read.text, file.string());
}

// Looked up afresh on each call, so a new override counts from the next call on.
std::filesystem::path track_directory() {
    if (!directory_override().empty()) return directory_override();
    return platform::assets_dir() / "tracks";
}

// An empty path brings back the default directory.
void set_track_directory(std::filesystem::path directory) { directory_override() = std::move(directory); }

}  // namespace splitrace::scenes
