// A track map for one player's half: the track's outline from its centre line and a dot per car in
// that car's paint, the player's own ringed, moved to where the cars are after every frame. The map
// is drawn north up (world +z up, +x right), fitted to its sketch with its proportions kept; the
// sketch turns with its half. Reads poses and paint only.
#pragma once

#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::platform {
class Material;
class Sketch;
}  // namespace splitrace::platform

namespace splitrace::race {

class TrackMap : public platform::Component {
public:
    platform::Sketch* Map = nullptr;
    std::vector<platform::Vec2> Outline;         // world (x, z) along the centre line; set in the scene
    std::vector<platform::SceneObject*> Cars;    // each a car, or a holder whose active child is driven
    int Own = 0;                                 // which of Cars is this half's player's

    // Where a world point falls on the map, in the sketch's square.
    platform::Vec2 to_map(platform::Vec3 world) const;
    // Moves the dots to the cars, as every frame does: public for the benchmark.
    void refresh();

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void late_frame_tick() override { refresh(); }

private:
    platform::Vec2 low_{0.0f}, size_{1.0f};
    struct Shown {
        const platform::SceneObject* car = nullptr;
        const platform::Material* paint = nullptr;
    };
    std::vector<Shown> shown_;
};

}  // namespace splitrace::race
