/*
 * Runs two clocks on the frame time: one measures the gap since the last copy, the other runs on
 * and closes the window. Once both allow a copy, a spot is sought first and a template drawn
 * after, so a full row costs no draw. A frame that fails at either step resets nothing, so the
 * next one tries again.
 */
#include "race/CarSpawner.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <vector>

#include "platform/log.h"
#include "platform/random.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::race {

void CarSpawner::frame_tick() {
    const float dt = delta_time();
    time += dt;
    timer2 += dt;
    char text[32];
    const auto written = std::to_chars(text, text + sizeof text, time);
    log().write(std::string_view(text, static_cast<std::size_t>(written.ptr - text)));
    if (timer2 > window || time < interval) return;
    const std::optional<platform::Vec3> spot = clear_spot();
    if (!spot) return;  // the row is full: the copy waits for a spot
    n = random().range(0, 3);
    // Fewer than three templates is a scene error: a draw past the end copies nothing and draws
    // again next frame.
    if (n >= static_cast<int>(Cars.size()) || !Cars[static_cast<std::size_t>(n)]) return;
    Cars[static_cast<std::size_t>(n)](scene(), *spot, object().rotation());
    // Only a copy made restarts the wait, and the overshoot is dropped: at 10.02 the 0.02 is lost.
    time = 0.0f;
}

std::optional<platform::Vec3> CarSpawner::clear_spot() const {
    const platform::Vec3 at = object().position();
    if (spacing <= 0.0f) return at;
    std::vector<platform::Vec3> bodies;
    scene().for_each_object([&](platform::SceneObject& o) {
        if (o.active_in_hierarchy() && o.get<platform::RigidBody>()) bodies.push_back(o.position());
    });
    // With spacing 6 the spots lie 0 to 42 metres ahead, and a body exactly 3 metres from one
    // leaves it clear; height is ignored.
    for (int i = 0; i < spots; ++i) {
        const platform::Vec3 spot = at + object().forward() * (spacing * static_cast<float>(i));
        const bool taken = std::any_of(bodies.begin(), bodies.end(), [&](platform::Vec3 b) {
            return std::hypot(b.x - spot.x, b.z - spot.z) < spacing / 2;
        });
        if (!taken) return spot;
    }
    return std::nullopt;
}

const platform::TypeInfo& CarSpawner::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarSpawner>("CarSpawner").field("spacing", &CarSpawner::spacing);
    return info;
}

}  // namespace splitrace::race
