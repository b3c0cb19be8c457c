#include "scenes/palette.h"

#include <algorithm>
#include <array>
#include <map>
#include <mutex>
#include <string>

namespace splitrace::scenes {

using platform::Vec4;

namespace {

constexpr int surface_count = int(Surface::Ghost) + 1;

struct Entry {
    const char* name;
    Vec4 colour;
};

// Most surfaces carry their colours in their vertices: the material's colour is white then.
constexpr std::array<Entry, surface_count> entries{{
    {"Asphalt", {1, 1, 1, 1}},
    {"Marking", {1, 1, 1, 1}},
    {"Kerb", {1, 1, 1, 1}},
    {"Barrier", {1, 1, 1, 1}},
    {"Grass", {1, 1, 1, 1}},
    {"Hill", {1, 1, 1, 1}},
    {"Pavement", {1, 1, 1, 1}},
    {"Building", {1, 1, 1, 1}},
    {"Tree", {1, 1, 1, 1}},
    {"Rock", {1, 1, 1, 1}},
    {"Stand", {1, 1, 1, 1}},
    {"Gate", {1, 1, 1, 1}},
    {"FinishGate", {1, 1, 1, 1}},
    {"Nitro", {0.3f, 0.75f, 1.0f, 1.0f}},
    {"Sky", {1, 1, 1, 1}},
    {"CarTrim", {1, 1, 1, 1}},
    {"Tyre", {1, 1, 1, 1}},
    // The ghost of the best lap: a pale blue glass through which the road shows.
    {"Ghost", {0.65f, 0.85f, 1.0f, 0.42f}},
}};

// Guards both caches. Materials are also configured under it, so no other caller receives a
// half-set one.
std::mutex made_lock;

}  // namespace

std::shared_ptr<platform::Material> material(Surface surface) {
    static std::array<std::shared_ptr<platform::Material>, surface_count> made;
    const std::lock_guard lock(made_lock);
    auto& m = made[std::size_t(surface)];
    if (!m) {
        const Entry& e = entries[std::size_t(surface)];
        m = platform::make_material(e.name, e.colour);
        if (surface == Surface::Sky) {
            m->lit = false;
            m->background = true;
        }
        if (surface == Surface::Marking || surface == Surface::Nitro) m->shininess = 0.5f;
    }
    return m;
}

std::shared_ptr<platform::Material> paint_material(const CarSpec& car) {
    // By name and colour: the legacy pickers paint one catalogue car five ways.
    static std::map<std::pair<std::string, std::array<float, 3>>, std::shared_ptr<platform::Material>> paints;
    const std::lock_guard lock(made_lock);
    // The colour is compared exactly, so red 0.30 and 0.31 give two materials. A new key starts as
    // a null pointer, which the test below fills.
    auto& m = paints[{car.name, {car.paint.x, car.paint.y, car.paint.z}}];
    if (!m) {
        m = platform::make_material(car.name + " paint", Vec4(car.paint, 1.0f));
        m->shininess = 0.7f;
    }
    return m;
}

platform::Vec3 second_paint(platform::Vec3 paint) {
    const float hi = std::max({paint.x, paint.y, paint.z}), lo = std::min({paint.x, paint.y, paint.z});
    // A grey, white or black car has no hue to turn: a strong red beside a light one, a bright
    // yellow beside a dark one.
    if (hi - lo < 0.25f) return hi + lo > 1.0f ? platform::Vec3(0.85f, 0.15f, 0.15f) : platform::Vec3(0.95f, 0.75f, 0.1f);
    // The opposite hue at the same lightness, and at least so strong that a pale paint's twin is
    // no pale paint too.
    const platform::Vec3 mid((hi + lo) / 2.0f);
    const platform::Vec3 opposite = platform::Vec3(hi + lo) - paint;
    const float strength = std::max(hi - lo, 0.6f) / (hi - lo);
    return glm::clamp(mid + (opposite - mid) * strength, 0.0f, 1.0f);
}

}  // namespace splitrace::scenes
