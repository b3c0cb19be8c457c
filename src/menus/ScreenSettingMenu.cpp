/*
 * Asks for portrait once, from start, and keeps no record of the earlier orientation, so it has
 * nothing to restore later.
 */
#include "menus/ScreenSettingMenu.h"

#include "platform/screen.h"

namespace splitrace::menus {

void ScreenSettingMenu::start() { platform::screen(engine()).set_orientation(platform::ScreenOrientation::Portrait); }

const platform::TypeInfo& ScreenSettingMenu::type_info() const {
    static const platform::TypeInfo info = platform::describe<ScreenSettingMenu>("ScreenSettingMenu");
    return info;
}

}  // namespace splitrace::menus
