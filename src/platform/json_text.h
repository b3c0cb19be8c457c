// JSON text as the game's readers take it: a parse that cannot throw past the reader, and faults
// that fit on one line of the log. nlohmann's exceptions carry an id prefix and, for a bad number,
// another exception type than a syntax error; a reader that caught only one of them let the other
// escape without the file's name.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace splitrace::platform {

// The library's message without its "[json.exception.parse_error.101] " prefix, on one line.
std::string json_fault_text(const nlohmann::json::exception& e);

// Deeper than any file of the game nests (a track four levels, a scenario script six), and far short of where the
// library's own recursion (writing a value out, comparing two) would overflow the stack.
inline constexpr int max_json_depth = 64;

// The line of `text` at which a value opens that lies deeper than max_json_depth, or 0 when none
// does. Brackets inside strings do not count; whether the text is JSON at all is the parser's to say.
std::size_t line_too_deep(std::string_view text);

// Parses `text` into `out`. The answer is empty, or the fault as "not valid JSON: <what, and
// where>"; a value nested deeper than max_json_depth is refused before the parse.
template <class Json>
std::string parse_json(std::string_view text, Json& out) {
    if (const std::size_t line = line_too_deep(text); line != 0)
        return "not valid JSON: nested more than " + std::to_string(max_json_depth) + " levels deep at line " +
               std::to_string(line);
    try {
        out = Json::parse(text);
    } catch (const nlohmann::json::exception& e) {
        return "not valid JSON: " + json_fault_text(e);
    }
    return {};
}

}  // namespace splitrace::platform
