/*
 * Shortens a JSON exception to one log line by cutting through the first "] " and blanking control
 * characters.
 */
#include "platform/json_text.h"

#include "platform/log.h"

namespace splitrace::platform {

std::string json_fault_text(const nlohmann::json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        if (const auto cut = what.find("] "); cut != std::string_view::npos) what.remove_prefix(cut + 2);
    }
    return one_line(what);
}

}  // namespace splitrace::platform
