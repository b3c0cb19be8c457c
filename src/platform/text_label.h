// A text label: one line or a few lines of text.
#pragma once

#include <string>

#include "platform/widget.h"

namespace splitrace::platform {

class TextLabel : public Widget {
public:
    TextLabel() = default;
    explicit TextLabel(std::string initial) : text(std::move(initial)) {}

    std::string text;

    const TypeInfo& type_info() const override;
};

}  // namespace splitrace::platform
