/*
 * Holds the chosen index, keeps it within a non-empty option list, and tells the listener about
 * changes made through set_value.
 */
#include "platform/dropdown.h"

#include <algorithm>

namespace splitrace::platform {

void Dropdown::set_value(int index) {
    // With three options, 7 becomes 2; without options the index passes unclamped.
    if (!options.empty()) index = std::clamp(index, 0, static_cast<int>(options.size()) - 1);
    if (index == value) return;
    value = index;
    if (on_value_changed) on_value_changed(index);
}

const std::string& Dropdown::caption() const {
    static const std::string none;
    return value >= 0 && value < static_cast<int>(options.size()) ? options[static_cast<std::size_t>(value)] : none;
}

const TypeInfo& Dropdown::type_info() const {
    static const TypeInfo info = describe<Dropdown>("Dropdown").field("value", &Dropdown::value);
    return info;
}

}  // namespace splitrace::platform
