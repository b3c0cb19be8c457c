#include "race/CarSpawner.h"

#include <charconv>

#include "platform/log.h"
#include "platform/random.h"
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
    n = random().range(0, 3);
    // Fewer than three templates is a scene error: a draw past the end copies nothing and draws
    // again next frame.
    if (n >= static_cast<int>(Cars.size()) || !Cars[static_cast<std::size_t>(n)]) return;
    Cars[static_cast<std::size_t>(n)](scene(), object().position(), object().rotation());
    time = 0.0f;
}

const platform::TypeInfo& CarSpawner::type_info() const {
    static const platform::TypeInfo info = platform::describe<CarSpawner>("CarSpawner");
    return info;
}

}  // namespace splitrace::race
