/*
 * Turns the car file into checked specs and derives the carousel ratings from them. Loading reads
 * the text, parses it, checks the list's length and then reads the cars one at a time; the first
 * fault found throws, so a caller gets a full list or none. The shared catalogue is loaded on
 * first use, and lookups by index go through it.
 */
#include "vehicles/car_catalogue.h"

#include <algorithm>
#include <cmath>
#include <nlohmann/json.hpp>
#include <stdexcept>

#include "platform/assets.h"
#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/text_file.h"

namespace splitrace {

namespace {

using nlohmann::json;

// Never returns, which the checks below rely on: after a failed test they go straight on to use
// the value.
[[noreturn]] void fail(const std::filesystem::path& file, const std::string& fault) {
    // Car names come from the file and may hold a line break; the message stays one line.
    throw std::runtime_error(platform::one_line(file.string() + ": " + fault));
}

bool known_class(const std::string& name) {
    return name == "light" || name == "heavy" || name == "grippy" || name == "drifty";
}

// A number field: absent keeps the default; present must be a finite number within [low, high].
void read_number(const std::filesystem::path& file, const json& car, const std::string& where, const char* key,
                 float& out, float low, float high) {
    const auto it = car.find(key);
    if (it == car.end()) return;
    // The type is tested before the value is taken, because the JSON library would otherwise throw
    // its own error, without the file or car in it.
    if (!it->is_number()) fail(file, where + ": \"" + key + "\" is not a number");
    const double value = it->get<double>();
    if (!std::isfinite(value) || value < low || value > high)
        fail(file, where + ": \"" + key + "\" is " + it->dump() + ", outside " + json(low).dump() + " to " + json(high).dump());
    out = static_cast<float>(value);
}

// Builds on a default spec, so an optional field that is absent leaves its default standing. The
// index in messages counts from 0: the first car is "car 0".
CarSpec read_car(const std::filesystem::path& file, const json& car, std::size_t index) {
    const std::string where = "car " + std::to_string(index);
    if (!car.is_object()) fail(file, where + " is not an object");
    CarSpec spec;
    const auto name = car.find("name");
    if (name == car.end() || !name->is_string() || name->get<std::string>().empty())
        fail(file, where + " has no name");
    spec.name = name->get<std::string>();
    const auto cls = car.find("class");
    if (cls == car.end() || !cls->is_string() || !known_class(cls->get<std::string>()))
        fail(file, where + " (" + spec.name + ") needs a class of light, heavy, grippy or drifty");
    spec.car_class = cls->get<std::string>();
    // From here on the name is known to be good, so messages carry it beside the index.
    const std::string at = where + " (" + spec.name + ")";

    if (const auto paint = car.find("paint"); paint != car.end()) {
        if (!paint->is_array() || paint->size() != 3) fail(file, at + ": \"paint\" is not three numbers");
        for (int i = 0; i < 3; ++i) {
            const json& c = (*paint)[static_cast<std::size_t>(i)];
            if (!c.is_number() || c.get<double>() < 0.0 || c.get<double>() > 1.0)
                fail(file, at + ": \"paint\" holds " + c.dump() + ", outside 0 to 1");
            spec.paint[i] = c.get<float>();
        }
    }
    read_number(file, car, at, "mass", spec.mass, 100.0f, 10000.0f);
    read_number(file, car, at, "top_speed", spec.top_speed, 20.0f, 500.0f);
    read_number(file, car, at, "peak_torque", spec.peak_torque, 10.0f, 3000.0f);
    read_number(file, car, at, "peak_torque_rpm", spec.peak_torque_rpm, 1000.0f, 15000.0f);
    read_number(file, car, at, "redline_rpm", spec.redline_rpm, 2000.0f, 20000.0f);
    read_number(file, car, at, "final_drive", spec.final_drive, 0.5f, 10.0f);
    read_number(file, car, at, "grip", spec.grip, 0.1f, 3.0f);
    read_number(file, car, at, "rear_grip", spec.rear_grip, 0.1f, 2.0f);
    read_number(file, car, at, "traction_control", spec.traction_control, 0.0f, 1.0f);
    read_number(file, car, at, "max_steer_angle", spec.max_steer_angle, 1.0f, 60.0f);
    read_number(file, car, at, "brake_torque", spec.brake_torque, 0.0f, 100000.0f);
    read_number(file, car, at, "nitro_speed", spec.nitro_speed, 0.0f, 100000.0f);
    // Checked once both values are in, so it also covers a file that gives just one: a
    // peak_torque_rpm of 7500 alone fails against the default redline of 7000.
    if (spec.redline_rpm <= spec.peak_torque_rpm) fail(file, at + ": \"redline_rpm\" must be above \"peak_torque_rpm\"");

    if (const auto gears = car.find("gear_ratios"); gears != car.end()) {
        if (!gears->is_array() || gears->empty()) fail(file, at + ": \"gear_ratios\" is not a list of numbers");
        // The file's ratios replace the default five rather than adding to them.
        spec.gear_ratios.clear();
        for (const json& g : *gears) {
            if (!g.is_number() || !(g.get<double>() > 0.0) || g.get<double>() > 20.0)
                fail(file, at + ": \"gear_ratios\" holds " + g.dump() + ", not a ratio above 0");
            spec.gear_ratios.push_back(g.get<float>());
        }
    }
    if (const auto drive = car.find("drive"); drive != car.end()) {
        const bool ok = drive->is_string() && (*drive == "front" || *drive == "rear" || *drive == "all");
        if (!ok) fail(file, at + ": \"drive\" must be front, rear or all");
        spec.drive = drive->get<std::string>();
    }
    // Reads an optional field that must be one of two words, matched exactly; absent, it keeps the
    // default.
    const auto choice = [&](const char* key, std::string& out, const char* a, const char* b) {
        const auto it = car.find(key);
        if (it == car.end()) return;
        if (!it->is_string() || (*it != a && *it != b))
            fail(file, at + ": \"" + key + "\" must be " + a + " or " + b);
        out = it->get<std::string>();
    };
    choice("body", spec.body, "car", "bike");
    choice("controller", spec.controller, "vehicle", "wheels");
    return spec;
}

// Maps worst to 1 and best to 10 in a straight line, rounded to the nearest step; values beyond
// either end are clamped. A top speed of 200 between 165 and 270 is a third of the way, 3 of 9
// steps, so it rates 4.
int rating(float value, float worst, float best) {
    const float t = (value - worst) / (best - worst);
    return std::clamp(1 + static_cast<int>(std::lround(t * 9.0f)), 1, 10);
}

}  // namespace

std::vector<CarSpec> load_car_catalogue(const std::filesystem::path& file) {
    // 24 cars of a few dozen numbers each.
    constexpr std::uintmax_t max_bytes = 1 << 20;
    const platform::ReadText read = platform::read_text_file(file, max_bytes);
    if (!read.text) fail(file, read.fault);
    json doc;
    if (std::string why = platform::parse_json(*read.text, doc); !why.empty()) fail(file, why);
    // A document that is not an object gets end() as a placeholder; the next test rejects it
    // before the iterator is read.
    const auto cars = doc.is_object() ? doc.find("cars") : doc.end();
    if (!doc.is_object() || cars == doc.end() || !cars->is_array()) fail(file, "needs a \"cars\" list");
    if (cars->size() != static_cast<std::size_t>(car_count))
        fail(file, "holds " + std::to_string(cars->size()) + " cars, the carousel needs " + std::to_string(car_count));
    std::vector<CarSpec> specs;
    // File order is kept, as a car's place in the list is its index.
    for (std::size_t i = 0; i < cars->size(); ++i) specs.push_back(read_car(file, (*cars)[i], i));
    return specs;
}

const std::vector<CarSpec>& car_catalogue() {
    // If loading throws, the static stays uninitialised and the next call tries the file again.
    static const std::vector<CarSpec> cars = load_car_catalogue(platform::assets_dir() / "cars.json");
    return cars;
}

const CarSpec& car_spec(int index) {
    const auto& cars = car_catalogue();
    // The first car always exists, since loading rejects a list of any other length than
    // car_count.
    return index >= 0 && index < static_cast<int>(cars.size()) ? cars[static_cast<std::size_t>(index)] : cars.front();
}

// The drift score adds up lost rear grip, up to 0.3 for absent traction control and 0.1 for rear
// drive. The default spec gives 0 + 0.15 + 0.1 = 0.25 of 0.6, which rates 5.
CarRatings car_ratings(const CarSpec& car) {
    return CarRatings{
        rating(car.top_speed, 165.0f, 270.0f),
        rating(car.peak_torque / car.mass, 0.18f, 0.34f),
        rating(car.grip * car.max_steer_angle, 26.0f, 40.0f),
        rating((1.0f - car.rear_grip) + (1.0f - car.traction_control) * 0.3f + (car.drive == "rear" ? 0.1f : 0.0f), 0.0f, 0.6f),
    };
}

}  // namespace splitrace
