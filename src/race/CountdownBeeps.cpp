#include "race/CountdownBeeps.h"

#include <algorithm>
#include <cmath>

#include "platform/audio_source.h"
#include "platform/scene_object.h"
#include "race/Countdown.h"

namespace splitrace::race {

namespace {
constexpr float go_at = 0.5f;  // seconds left on the countdown when it hands the controls over
}  // namespace

void CountdownBeeps::frame_tick() {
    if (!countdown || !source || last_heard_ == 0) return;
    // 3, 2, 1 before the go, then 0 at it.
    const int left = std::max(0, int(std::ceil(countdown->current_time() - go_at)));
    if (left == last_heard_) return;
    last_heard_ = left;
    source->play_one_shot(left == 0 ? "countdown_go" : "countdown_beep");
}

const platform::TypeInfo& CountdownBeeps::type_info() const {
    static const platform::TypeInfo info = platform::describe<CountdownBeeps>("CountdownBeeps")
                                               .field("countdown", &CountdownBeeps::countdown)
                                               .field("source", &CountdownBeeps::source);
    return info;
}

}  // namespace splitrace::race
