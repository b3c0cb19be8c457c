// What every fuzz target shares: the input as a file where a reader wants a path, and the rule
// that a refusal is one line. A broken rule aborts, which libFuzzer reports as a finding.
#pragma once

#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

namespace splitrace::fuzz {

// A directory of this process's own, made once, reused for every input and removed at exit.
inline const std::filesystem::path& scratch() {
    struct Scratch {
        std::filesystem::path dir = std::filesystem::temp_directory_path() / ("splitrace-fuzz-" + std::to_string(::getpid()));
        Scratch() { std::filesystem::create_directories(dir); }
        ~Scratch() {
            std::error_code ec;
            std::filesystem::remove_all(dir, ec);
        }
    };
    static const Scratch scratch;
    return scratch.dir;
}

inline std::string_view text(const std::uint8_t* data, std::size_t size) {
    return {reinterpret_cast<const char*>(data), size};
}

// Writes the input to `name` in the scratch directory and returns its path.
inline std::filesystem::path as_file(const std::uint8_t* data, std::size_t size, const std::string& name) {
    const std::filesystem::path file = scratch() / name;
    std::ofstream(file, std::ios::binary | std::ios::trunc).write(reinterpret_cast<const char*>(data),
                                                                   static_cast<std::streamsize>(size));
    return file;
}

// A reader's refusal must be one line naming the file.
inline void expect_one_line(std::string_view message, std::string_view file) {
    if (message.empty() || message.find('\n') != std::string_view::npos || message.find('\r') != std::string_view::npos ||
        message.find(file) == std::string_view::npos) {
        std::fprintf(stderr, "not one line naming %.*s: %.*s\n", static_cast<int>(file.size()), file.data(),
                     static_cast<int>(message.size()), message.data());
        std::abort();
    }
}

}  // namespace splitrace::fuzz
