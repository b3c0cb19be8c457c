/*
 * Builds the label's type description once, on first use, and shares it afterwards.
 */
#include "platform/text_label.h"

namespace splitrace::platform {

const TypeInfo& TextLabel::type_info() const {
    static const TypeInfo info = describe<TextLabel>("Text").field("text", &TextLabel::text);
    return info;
}

}  // namespace splitrace::platform
