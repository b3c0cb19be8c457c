// Whole files read at once, for the game's configuration, track files and scripts. Read through the
// C library rather than a stream: a stream sets up the C++ locale machinery, about half a megabyte
// of the runtime's pages that a headless run otherwise never touches. Any thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace splitrace::platform {

// The file's bytes; empty when it cannot be opened or read to its end (a folder, no permission).
std::optional<std::string> read_text_file(const std::filesystem::path& file);

}  // namespace splitrace::platform
