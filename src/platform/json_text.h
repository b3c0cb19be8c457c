// JSON text as the game's readers take it: a parse that cannot throw past the reader, and faults
// that fit on one line of the log. nlohmann's exceptions carry an id prefix and, for a bad number,
// another exception type than a syntax error; a reader that caught only one of them let the other
// escape without the file's name.
#pragma once

#include <istream>
#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace splitrace::platform {

// The library's message without its "[json.exception.parse_error.101] " prefix, on one line.
std::string json_fault_text(const nlohmann::json::exception& e);

// Parses `in` (a stream or a string) into `out`. The answer is empty, or the fault as
// "not valid JSON: <what, and where>".
template <class Json, class Input>
std::string parse_json(Input&& in, Json& out) {
    try {
        out = Json::parse(std::forward<Input>(in));
    } catch (const nlohmann::json::exception& e) {
        return "not valid JSON: " + json_fault_text(e);
    }
    return {};
}

}  // namespace splitrace::platform
