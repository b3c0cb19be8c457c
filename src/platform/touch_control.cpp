#include "platform/touch_control.h"

#include "platform/button.h"

namespace splitrace::platform {

TouchControl& TouchControl::presses_button(Button& button) {
    // A release ends only a press the button took, so a hidden nitro button cannot end a boost it
    // never started.
    on_press = [&button] { button.press(); };
    on_release = [&button] { button.release(); };
    return *this;
}

const TypeInfo& TouchControl::type_info() const {
    static const TypeInfo info =
        describe<TouchControl>("TouchControl").field("axis", &TouchControl::axis).field("value", &TouchControl::value);
    return info;
}

}  // namespace splitrace::platform
