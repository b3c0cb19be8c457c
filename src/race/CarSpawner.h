// Drops traffic for the first 50 seconds of its scene: every 10 seconds of game time, a copy of one
// of three car templates drawn at random, at the spawner's own pose. It writes its clock to the log
// every frame; the log keeps only a bounded tail, so a long race costs no memory for it.
#pragma once

#include <functional>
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

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    float time = 0.0f;    // since the last copy, or the start
    float timer2 = 0.0f;  // since the spawner's first frame
    int n = 0;            // template copied last
};

}  // namespace splitrace::race
