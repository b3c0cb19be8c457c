#include "scenes/track_data.h"

#include <cmath>
#include <fstream>
#include <initializer_list>
#include <set>
#include <sstream>
#include <string_view>

#include <nlohmann/json.hpp>

namespace splitrace::scenes {

namespace {

using nlohmann::json;
using platform::Vec3;

std::filesystem::path& directory_override() {
    static std::filesystem::path directory;
    return directory;
}

// Reads one JSON value with the path to it, so a fault names the exact entry ("gates[2]").
class Reader {
public:
    Reader(const std::string& file) : file_(file) {}

    [[noreturn]] void fail(const std::string& where, const std::string& what) const {
        throw TrackError(file_ + ": " + (where.empty() ? what : where + ": " + what));
    }

    void only_keys(const json& object, const std::string& where, std::initializer_list<std::string_view> keys) const {
        for (const auto& [key, value] : object.items()) {
            bool known = false;
            for (std::string_view k : keys) known = known || key == k;
            if (!known) fail(where.empty() ? key : where + "." + key, "unknown key");
        }
    }

    const json& member(const json& object, const std::string& where, const char* key) const {
        auto it = object.find(key);
        if (it == object.end()) fail(where, std::string("missing \"") + key + "\"");
        return *it;
    }

    float number(const json& value, const std::string& where) const {
        if (!value.is_number()) fail(where, "expected a number");
        const double x = value.get<double>();
        if (!std::isfinite(x)) fail(where, "expected a finite number");
        return static_cast<float>(x);
    }
    float number(const json& object, const std::string& where, const char* key, float fallback) const {
        auto it = object.find(key);
        return it == object.end() ? fallback : number(*it, join(where, key));
    }
    float positive(const json& object, const std::string& where, const char* key, float fallback) const {
        const float x = number(object, where, key, fallback);
        if (!(x > 0.0f)) fail(join(where, key), "must be above 0");
        return x;
    }
    float fraction(const json& value, const std::string& where) const {
        const float x = number(value, where);
        if (!(x > 0.0f && x < 1.0f)) fail(where, "must be a fraction of the lap between 0 and 1");
        return x;
    }

    Vec3 vec3(const json& value, const std::string& where) const {
        if (!value.is_array() || value.size() != 3) fail(where, "expected [x, y, z]");
        return Vec3(number(value[0], where + "[0]"), number(value[1], where + "[1]"), number(value[2], where + "[2]"));
    }

    const json& array(const json& object, const std::string& where, const char* key, bool required) const {
        static const json empty = json::array();
        auto it = object.find(key);
        if (it == object.end()) {
            if (required) fail(where, std::string("missing \"") + key + "\"");
            return empty;
        }
        if (!it->is_array()) fail(join(where, key), "expected a list");
        return *it;
    }

    const json& object(const json& value, const std::string& where) const {
        if (!value.is_object()) fail(where, "expected an object");
        return value;
    }

    static std::string join(const std::string& where, const char* key) {
        return where.empty() ? std::string(key) : where + "." + key;
    }
    static std::string index(const char* key, std::size_t i) { return std::string(key) + "[" + std::to_string(i) + "]"; }

private:
    const std::string& file_;
};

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

TrackMarker marker(const Reader& r, const json& entry, const std::string& where) {
    TrackMarker m;
    m.at = r.fraction(r.member(entry, where, "at"), Reader::join(where, "at"));
    m.offset = r.number(entry, where, "offset", 0.0f);
    return m;
}

}  // namespace

TrackData parse_track(const std::string& text, const std::string& file) {
    Reader r(file);
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        // nlohmann's text starts with "[json.exception.parse_error.101] "; the rest is the useful part.
        std::string what = e.what();
        if (auto cut = what.find("] "); cut != std::string::npos) what = what.substr(cut + 2);
        r.fail("", "not valid JSON: " + what);
    }
    r.object(doc, "the top level");
    r.only_keys(doc, "", {"title", "laps", "road_width", "barrier_height", "sample_spacing", "centre_line", "gates",
                          "waypoint_spacing", "ground_margin", "bot_speed_kmh", "bot_bend_slowing", "bot_lead", "grid", "nitro", "hazards", "scenery", "streets"});

    TrackData t;
    t.file = file;
    if (auto it = doc.find("title"); it != doc.end()) {
        if (!it->is_string()) r.fail("title", "expected text");
        t.title = it->get<std::string>();
    }
    if (auto it = doc.find("laps"); it != doc.end()) {
        if (!it->is_number_integer() || it->get<long long>() < 1 || it->get<long long>() > 99)
            r.fail("laps", "expected a whole number from 1 to 99");
        t.laps = it->get<int>();
    }
    t.road_width = r.positive(doc, "", "road_width", t.road_width);
    t.barrier_height = r.number(doc, "", "barrier_height", t.barrier_height);
    if (t.barrier_height < 0.0f) r.fail("barrier_height", "must not be negative");
    t.sample_spacing = r.positive(doc, "", "sample_spacing", t.sample_spacing);
    t.waypoint_spacing = r.positive(doc, "", "waypoint_spacing", t.waypoint_spacing);
    t.ground_margin = r.positive(doc, "", "ground_margin", t.ground_margin);
    t.bot_speed_kmh = r.positive(doc, "", "bot_speed_kmh", t.bot_speed_kmh);
    t.bot_bend_slowing = r.number(doc, "", "bot_bend_slowing", t.bot_bend_slowing);
    if (t.bot_bend_slowing < 0.0f) r.fail("bot_bend_slowing", "must not be negative");
    t.bot_lead = r.positive(doc, "", "bot_lead", t.bot_lead);

    const json& line = r.array(doc, "", "centre_line", true);
    for (std::size_t i = 0; i < line.size(); ++i) t.centre_line.push_back(r.vec3(line[i], Reader::index("centre_line", i)));
    if (t.centre_line.size() < 4) r.fail("centre_line", "needs at least 4 points for a closed loop");
    for (std::size_t i = 0; i < t.centre_line.size(); ++i) {
        const Vec3 a = t.centre_line[i], b = t.centre_line[(i + 1) % t.centre_line.size()];
        if (glm::length(Vec3(b.x - a.x, 0.0f, b.z - a.z)) < 1.0f)
            r.fail(Reader::index("centre_line", (i + 1) % t.centre_line.size()), "less than 1 m from the point before it");
    }

    const json& gates = r.array(doc, "", "gates", true);
    if (gates.size() != 4) r.fail("gates", "expected the four gates in driving order");
    for (std::size_t i = 0; i < 4; ++i) {
        t.gates[i] = r.fraction(gates[i], Reader::index("gates", i));
        if (i > 0 && !(t.gates[i] > t.gates[i - 1])) r.fail(Reader::index("gates", i), "gates must follow in driving order");
    }

    const json& grid = r.array(doc, "", "grid", true);
    if (grid.size() < 2) r.fail("grid", "needs a start slot for each of two cars");
    for (std::size_t i = 0; i < grid.size(); ++i) {
        const std::string where = Reader::index("grid", i);
        const json& e = r.object(grid[i], where);
        r.only_keys(e, where, {"distance", "offset"});
        GridSlot s;
        s.distance = r.number(r.member(e, where, "distance"), where + ".distance");
        s.offset = r.number(e, where, "offset", 0.0f);
        if (s.distance < 0.0f) r.fail(where + ".distance", "slots stand past the start line, so not below 0");
        if (std::abs(s.offset) > t.road_width / 2) r.fail(where + ".offset", "off the road");
        t.grid.push_back(s);
    }

    const json& nitro = r.array(doc, "", "nitro", false);
    for (std::size_t i = 0; i < nitro.size(); ++i) {
        const std::string where = Reader::index("nitro", i);
        r.only_keys(r.object(nitro[i], where), where, {"at", "offset"});
        t.nitro.push_back(marker(r, nitro[i], where));
    }

    const json& hazards = r.array(doc, "", "hazards", false);
    for (std::size_t i = 0; i < hazards.size(); ++i) {
        const std::string where = Reader::index("hazards", i);
        const json& e = r.object(hazards[i], where);
        r.only_keys(e, where, {"kind", "at", "offset", "size", "drop"});
        Hazard h;
        h.kind = kind_named<HazardKind>(r, r.member(e, where, "kind"), where + ".kind",
                                        {{"position", HazardKind::Position},
                                         {"disqualify", HazardKind::Disqualify}});
        h.place = marker(r, e, where);
        if (auto it = e.find("size"); it != e.end()) h.size = r.vec3(*it, where + ".size");
        if (h.size.x <= 0 || h.size.y <= 0 || h.size.z <= 0) r.fail(where + ".size", "every side must be above 0");
        h.drop = r.number(e, where, "drop", 0.0f);
        t.hazards.push_back(h);
    }

    const json& scenery = r.array(doc, "", "scenery", false);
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
        s.position = r.vec3(r.member(e, where, "position"), where + ".position");
        if (auto it = e.find("size"); it != e.end()) s.size = r.vec3(*it, where + ".size");
        if (s.size.x <= 0 || s.size.y <= 0 || s.size.z <= 0) r.fail(where + ".size", "every side must be above 0");
        s.heading = r.number(e, where, "heading", 0.0f);
        t.scenery.push_back(s);
    }

    const json& streets = r.array(doc, "", "streets", false);
    for (std::size_t i = 0; i < streets.size(); ++i) {
        const std::string where = Reader::index("streets", i);
        const json& e = r.object(streets[i], where);
        r.only_keys(e, where, {"from", "to", "width"});
        Street s;
        s.from = r.vec3(r.member(e, where, "from"), where + ".from");
        s.to = r.vec3(r.member(e, where, "to"), where + ".to");
        s.width = r.positive(e, where, "width", s.width);
        if (glm::length(s.to - s.from) < 1.0f) r.fail(where, "a street shorter than 1 m");
        t.streets.push_back(s);
    }
    return t;
}

TrackData load_track(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    if (!in) throw TrackError(file.string() + ": cannot be read");
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) throw TrackError(file.string() + ": cannot be read");
    return parse_track(text.str(), file.string());
}

std::filesystem::path track_directory() {
    if (!directory_override().empty()) return directory_override();
    return std::filesystem::path(SPLITRACE_ASSETS_DIR) / "tracks";
}

void set_track_directory(std::filesystem::path directory) { directory_override() = std::move(directory); }

}  // namespace splitrace::scenes
