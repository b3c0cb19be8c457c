// Takes things away for good once any of its leaders shows: what the race shows until the start
// or until gate 1 (the gate hint) has no place over a result, which stands on a see-through
// backdrop, and nothing brings it back, since a result ends the race. Unlike ActiveFollower it
// never shows what it hides.
#pragma once

#include <vector>

#include "platform/component.h"

namespace splitrace::scenes {

class HiddenOnceShown : public platform::Component {
public:
    std::vector<platform::SceneObject*> Leaders;    // set by the scene; null entries are skipped
    std::vector<platform::SceneObject*> Followers;  // set by the scene; null entries are skipped

    const platform::TypeInfo& type_info() const override;

protected:
    // After the frame ticks that show a result, before the frame is drawn.
    void late_frame_tick() override;
};

}  // namespace splitrace::scenes
