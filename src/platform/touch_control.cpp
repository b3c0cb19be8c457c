#include "platform/touch_control.h"

#include <memory>

#include "platform/button.h"

namespace splitrace::platform {

TouchControl& TouchControl::presses_button(Button& button) {
    // Only a press that counted earns a release, so a hidden nitro button cannot end a boost it
    // never started.
    auto pressed = std::make_shared<bool>(false);
    on_press = [&button, pressed] { *pressed = button.press(); };
    on_release = [&button, pressed] {
        if (*pressed) button.release();
        *pressed = false;
    };
    return *this;
}

const TypeInfo& TouchControl::type_info() const {
    static const TypeInfo info =
        describe<TouchControl>("TouchControl").field("axis", &TouchControl::axis).field("value", &TouchControl::value);
    return info;
}

}  // namespace splitrace::platform
