// A progress bar: how far along a piece of work is, 0 to 1.
#pragma once

#include "platform/widget.h"

namespace splitrace::platform {

class ProgressBar : public Widget {
public:
    float value = 0.0f;

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
