/*
 * Fits the track's outline into the sketch's unit square once, at start, then places a dot per car
 * in the same square after every frame. The box worked out in start() is what to_map() scales by,
 * so points mapped before it land wrongly. A small cache per car keeps the search for its paint
 * out of the frame's work.
 */
#include "race/TrackMap.h"

#include <algorithm>

#include "platform/material.h"
#include "platform/mesh_renderer.h"
#include "platform/scene_object.h"
#include "platform/sketch.h"
#include "race/GhostRecorder.h"

namespace splitrace::race {

namespace {

// A car's paint: the material of the first thing drawn on it, depth first (its body's shell).
const platform::Material* paint_of(const platform::SceneObject& car) {
    // The object's own renderer wins over its children's; one without a material is passed over
    // and the search goes on below it.
    if (const auto* drawn = car.get<platform::MeshRenderer>(); drawn && drawn->material) return drawn->material.get();
    for (const auto& child : car.children())
        if (const platform::Material* paint = paint_of(*child)) return paint;
    return nullptr;
}

}  // namespace

void TrackMap::start() {
    if (Outline.empty()) return;
    platform::Vec2 lo = Outline.front(), hi = lo;
    for (platform::Vec2 p : Outline) lo = glm::min(lo, p), hi = glm::max(hi, p);
    // A margin, so a dot at the edge of the road is not cut by the map's.
    const platform::Vec2 margin = glm::max((hi - lo) * 0.06f, platform::Vec2(5.0f));
    // The margin is at least 5 on each side, so neither side of size_ is ever zero in the
    // divisions below, even for a straight or single-point outline. An x range of 0 to 200 has a
    // margin of 12: low -12, size 224, and x = 100 maps to 112 / 224 = 0.5.
    low_ = lo - margin;
    size_ = hi - lo + margin * 2.0f;
    shown_.assign(Cars.size(), Shown{});
    if (!Map) return;
    Map->aspect = size_.x / size_.y;
    Map->line.clear();
    for (platform::Vec2 p : Outline) Map->line.push_back((p - low_) / size_);
    Map->dots.assign(Cars.size(), platform::Sketch::Dot{});
    // An Own outside the list rings no dot.
    for (std::size_t i = 0; i < Cars.size(); ++i) Map->dots[i].ringed = int(i) == Own;
    refresh();
}

platform::Vec2 TrackMap::to_map(platform::Vec3 world) const {
    // A car outside the box stays pinned to the map's edge.
    return glm::clamp((platform::Vec2(world.x, world.z) - low_) / size_, platform::Vec2(0.0f), platform::Vec2(1.0f));
}

void TrackMap::refresh() {
    // The dots match the cars in number once start() has laid them out.
    if (!Map || Map->dots.size() != Cars.size()) return;
    for (std::size_t i = 0; i < Cars.size(); ++i) {
        platform::Sketch::Dot& dot = Map->dots[i];
        const platform::SceneObject* car = driven_car(Cars[i]);
        dot.shown = car && car->active_in_hierarchy();
        if (!dot.shown) continue;
        Shown& s = shown_[i];
        // The tree is searched again only when a holder's driven car changes; the colour itself is
        // read every frame.
        if (s.car != car) s = {car, paint_of(*car)};
        dot.at = to_map(car->position());
        dot.colour = s.paint ? s.paint->main_color() : platform::Vec4(1.0f);
    }
}

const platform::TypeInfo& TrackMap::type_info() const {
    static const platform::TypeInfo info = platform::describe<TrackMap>("TrackMap")
                                               .field("Map", &TrackMap::Map)
                                               .field("Own", &TrackMap::Own);
    return info;
}

}  // namespace splitrace::race
