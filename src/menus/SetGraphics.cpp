/*
 * Applies its fixed level once, from start, without reading or changing the level saved in the
 * settings store.
 */
#include "menus/SetGraphics.h"

#include "platform/graphics_quality.h"

namespace splitrace::menus {

void SetGraphics::start() { platform::graphics_quality(engine()).set_level(level); }

const platform::TypeInfo& SetGraphics::type_info() const {
    static const platform::TypeInfo info = platform::describe<SetGraphics>("SetGraphics");
    return info;
}

}  // namespace splitrace::menus
