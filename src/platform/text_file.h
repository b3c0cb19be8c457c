// Whole files read at once, for the game's configuration, track files and scripts. Read through the
// C library rather than a stream: a stream sets up the C++ locale machinery, about half a megabyte
// of the runtime's pages that a headless run otherwise never touches. Any thread.
//
// Only a regular file is read, and only up to a bound its reader sets for its kind of file: a named
// pipe in a file's place would stall the game for ever, a device such as /dev/zero never ends, and a
// file of a hundred megabytes takes more memory to parse than a phone has.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

namespace splitrace::platform {

struct ReadText {
    std::optional<std::string> text;  // every byte of the file
    // Without text, what went wrong, to follow the file's name: "cannot be read", "is a named pipe,
    // not a regular file", "holds 104857600 bytes, more than the 1048576 it may hold".
    std::string fault;
};

ReadText read_text_file(const std::filesystem::path& file, std::uintmax_t max_bytes);

// The file's bytes, up to a bound of 1 MiB; empty when it cannot be read that way.
std::optional<std::string> read_text_file(const std::filesystem::path& file);

}  // namespace splitrace::platform
