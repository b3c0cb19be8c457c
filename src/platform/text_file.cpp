/*
 * Copies a file's bytes through a fixed buffer into one string.
 */
#include "platform/text_file.h"

#include <cstdio>

namespace splitrace::platform {

std::optional<std::string> read_text_file(const std::filesystem::path& file) {
    std::FILE* in = std::fopen(file.c_str(), "rb");
    if (!in) return std::nullopt;
    std::string text;
    char buffer[16384];
    for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, in)) > 0;) text.append(buffer, n);
    // A zero read means end or error; ferror tells which, and needs the stream still open.
    const bool failed = std::ferror(in) != 0;
    std::fclose(in);
    if (failed) return std::nullopt;
    return text;
}

}  // namespace splitrace::platform
