/*
 * Switches the sign on and off from the countdown's remaining time, worked out afresh each frame
 * with no state of its own.
 */
#include "scenes/GoSign.h"

#include "platform/scene_object.h"
#include "race/Countdown.h"

namespace splitrace::scenes {

void GoSign::late_frame_tick() {
    if (!countdown || !sign) return;
    const float left = countdown->current_time();
    // The window includes go_time itself and excludes its far end, one second lower.
    const bool shown = left <= race::Countdown::go_time && left > race::Countdown::go_time - shown_seconds;
    // Touches the sign only when its state changes.
    if (sign->active_self() != shown) sign->set_active(shown);
}

const platform::TypeInfo& GoSign::type_info() const {
    static const platform::TypeInfo info = platform::describe<GoSign>("GoSign")
                                               .field("countdown", &GoSign::countdown)
                                               .field("sign", &GoSign::sign);
    return info;
}

}  // namespace splitrace::scenes
