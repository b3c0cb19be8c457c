// Drops traffic for the first 50 seconds of its scene: every 10 seconds of game time, a copy of one
// of three car templates drawn at random, at the spawner's own pose, or with `spacing` set at the
// first clear spot in a row ahead of it, so copies are not heaped on each other. It writes its clock to the log
// every frame; the log keeps only a bounded tail, so a long race costs no memory for it.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::race {

// A car template: makes a new copy of its car in the scene at the pose given.
using CarTemplate = std::function<platform::SceneObject&(platform::Scene&, platform::Vec3, platform::Quat)>;

class CarSpawner : public platform::Component {
public:
    static constexpr float interval = 10.0f;  // seconds between copies, at least
    static constexpr float window = 50.0f;    // seconds from the first frame in which copies are made

    std::vector<CarTemplate> Cars;  // the first three are drawn from
    // Metres between the spots of a row along the spawner's forward; a copy goes to the first spot
    // with no body within half of that, and waits while all are taken. 0: all at the spawner.
    float spacing = 0.0f;
    static constexpr int spots = 8;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    // Where the next copy goes; empty while every spot is taken.
    std::optional<platform::Vec3> clear_spot() const;
    float time = 0.0f;    // since the last copy, or the start
    float timer2 = 0.0f;  // since the spawner's first frame
    int n = 0;            // template copied last
};

}  // namespace splitrace::race
