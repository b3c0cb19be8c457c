/*
 * Each late tick works out one flag from the leaders as they stand and writes it to the followers,
 * remembering nothing between ticks.
 */
#include "race/ActiveFollower.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace splitrace::race {

void ActiveFollower::late_frame_tick() {
    const bool led = std::any_of(Leaders.begin(), Leaders.end(),
                                 [](const platform::SceneObject* o) { return o && o->active_in_hierarchy(); });
    // Inverted flips the flag: with no active leader, or an empty list, led is false, so shown is
    // true only with Inverted.
    const bool shown = led != Inverted;
    if (OnlyHides && shown) return;
    for (platform::SceneObject* follower : Followers)
        if (follower) follower->set_active(shown);
}

const platform::TypeInfo& ActiveFollower::type_info() const {
    static const platform::TypeInfo info = platform::describe<ActiveFollower>("ActiveFollower")
                                               .field("Inverted", &ActiveFollower::Inverted)
                                               .field("OnlyHides", &ActiveFollower::OnlyHides);
    return info;
}

}  // namespace splitrace::race
