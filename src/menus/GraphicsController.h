// The graphics setting: every frame it stores the drop-down's level (1 to 5 only) under "Graphics",
// applies the stored level, and runs the full-screen effects only at levels 4 and 5. The drop-down
// is never set from the store: it shows what the scene gives it until the player picks, its first
// option ("keep the saved level") named after the level in force.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class Dropdown;
class PostProcessLayer;
}  // namespace splitrace::platform

namespace splitrace::menus {

class GraphicsController : public platform::Component {
public:
    platform::Dropdown* dropdown = nullptr;       // its value is the index of the chosen option
    platform::PostProcessLayer* layer = nullptr;  // the camera's full-screen effects

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;
};

}  // namespace splitrace::menus
