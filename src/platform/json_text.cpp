#include "platform/json_text.h"

namespace splitrace::platform {

std::string json_fault_text(const nlohmann::json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        if (const auto cut = what.find("] "); cut != std::string_view::npos) what.remove_prefix(cut + 2);
    }
    return one_line(what);
}

std::string one_line(std::string_view text) {
    std::string line(text);
    for (char& c : line) {
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = ' ';
    }
    return line;
}

}  // namespace splitrace::platform
