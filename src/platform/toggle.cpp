/*
 * Taps go through the setter, so they notify the listener too.
 */
#include "platform/toggle.h"

namespace splitrace::platform {

void Toggle::set_is_on(bool on) {
    if (is_on == on) return;
    // Stored before the call, so a listener setting the same value again returns at once.
    is_on = on;
    if (on_value_changed) on_value_changed(on);
}

bool Toggle::press() {
    if (!is_active_and_enabled()) return false;
    set_is_on(!is_on);
    return true;
}

const TypeInfo& Toggle::type_info() const {
    static const TypeInfo info = describe<Toggle>("Toggle").field("isOn", &Toggle::is_on);
    return info;
}

}  // namespace splitrace::platform
