/*
 * Watches the leaders every frame and, while one is active in the scene, switches off whichever
 * followers are on.
 */
#include "scenes/HiddenOnceShown.h"

#include <algorithm>

#include "platform/scene_object.h"

namespace splitrace::scenes {

void HiddenOnceShown::late_frame_tick() {
    const bool shown = std::any_of(Leaders.begin(), Leaders.end(),
                                   [](const platform::SceneObject* o) { return o && o->active_in_hierarchy(); });
    // With no leader showing, followers are left as they are, never switched back on.
    if (!shown) return;
    for (platform::SceneObject* o : Followers)
        if (o && o->active_self()) o->set_active(false);
}

const platform::TypeInfo& HiddenOnceShown::type_info() const {
    static const platform::TypeInfo info = platform::describe<HiddenOnceShown>("HiddenOnceShown");
    return info;
}

}  // namespace splitrace::scenes
