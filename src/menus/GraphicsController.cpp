#include "menus/GraphicsController.h"

#include "platform/dropdown.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/post_process_layer.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

void GraphicsController::start() {
    // Read once and dropped: the first frame tick reads the key again and applies it.
    (void)store().get_int(state::keys::Graphics);
}

void GraphicsController::frame_tick() {
    if (dropdown && dropdown->value >= 1 && dropdown->value <= 5) store().set_int(state::keys::Graphics, dropdown->value);

    platform::graphics_quality(engine()).set_level(store().get_int(state::keys::Graphics));
    // The first option keeps the saved level: it names the level it keeps, so the list always says
    // what is in force.
    if (dropdown && !dropdown->options.empty())
        dropdown->options[0] = "Saved: " + platform::graphics_quality(engine()).preset().name;

    const int level = store().get_int(state::keys::Graphics);
    if (!layer) return;
    if (level >= 1 && level <= 3) layer->set_enabled(false);
    if (level == 4 || level == 5) layer->set_enabled(true);
}

const platform::TypeInfo& GraphicsController::type_info() const {
    static const platform::TypeInfo info = platform::describe<GraphicsController>("GraphicsController")
                                               .field("dropdown", &GraphicsController::dropdown)
                                               .field("layer", &GraphicsController::layer);
    return info;
}

}  // namespace splitrace::menus
