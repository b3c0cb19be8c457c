// Whole files as the game's readers take them: every byte as written, and nothing (not an empty
// text) for what cannot be read, so a reader can say "cannot be read" rather than "not valid JSON".
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/text_file.h"

namespace splitrace::platform {
namespace {

namespace fs = std::filesystem;

TEST(TextFile, ReadsEveryByteAndNothingForWhatCannotBeRead) {
    const fs::path dir = fs::temp_directory_path() / ("splitrace-text-file-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    // Longer than one read of the buffer, with a NUL and no final line break.
    std::string bytes(40000, 'x');
    bytes[100] = '\0';
    bytes[39999] = '}';
    std::ofstream(dir / "big.json", std::ios::binary) << bytes;
    std::ofstream(dir / "empty.json");

    EXPECT_EQ(read_text_file(dir / "big.json"), bytes);
    EXPECT_EQ(read_text_file(dir / "empty.json"), std::string());
    EXPECT_EQ(read_text_file(dir / "missing.json"), std::nullopt);
    EXPECT_EQ(read_text_file(dir), std::nullopt) << "a folder opens, but cannot be read";
    fs::remove_all(dir);
}

}  // namespace
}  // namespace splitrace::platform
