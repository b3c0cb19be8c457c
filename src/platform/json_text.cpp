/*
 * Shortens JSON library exceptions to one log line, and finds excessive nesting by counting
 * brackets outside strings, without parsing.
 */
#include "platform/json_text.h"

#include "platform/log.h"

namespace splitrace::platform {

std::string json_fault_text(const nlohmann::json::exception& e) {
    std::string_view what = e.what();
    if (what.starts_with("[json.exception.")) {
        // The cut falls after the first "] "; a message without that mark is kept whole.
        if (const auto cut = what.find("] "); cut != std::string_view::npos) what.remove_prefix(cut + 2);
    }
    return one_line(what);
}

std::size_t line_too_deep(std::string_view text) {
    int depth = 0;
    std::size_t line = 1;
    bool in_string = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\n') ++line;
        if (in_string) {
            if (c == '\\') ++i;  // the escaped character, a quote or a backslash, is not the end
            else if (c == '"') in_string = false;
        } else if (c == '"') {
            in_string = true;
        } else if (c == '[' || c == '{') {
            // Depth rises before the test, so 64 open brackets pass and the 65th returns its line.
            if (++depth > max_json_depth) return line;
        } else if (c == ']' || c == '}') {
            --depth;
        }
    }
    return 0;
}

}  // namespace splitrace::platform
