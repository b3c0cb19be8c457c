/*
 * Sets the orientation once, from start, and has no fields or operations, so its type description
 * is only a name.
 */
#include "menus/ScreenSetting.h"

#include "platform/screen.h"

namespace splitrace::menus {

void ScreenSetting::start() { platform::screen(engine()).set_orientation(platform::ScreenOrientation::LandscapeLeft); }

const platform::TypeInfo& ScreenSetting::type_info() const {
    static const platform::TypeInfo info = platform::describe<ScreenSetting>("ScreenSetting");
    return info;
}

}  // namespace splitrace::menus
