/*
 * Publishes the bar's value through reflection, under the type name Slider.
 */
#include "platform/progress_bar.h"

namespace splitrace::platform {

const TypeInfo& ProgressBar::type_info() const {
    static const TypeInfo info = describe<ProgressBar>("Slider").field("value", &ProgressBar::value);
    return info;
}

}  // namespace splitrace::platform
