// Whole files as the game's readers take them: every byte as written, and nothing (not an empty
// text) for what cannot be read, so a reader can say "cannot be read" rather than "not valid JSON";
// only regular files, up to the reader's bound; and JSON nested no deeper than the game can handle.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "platform/json_text.h"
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

// A named pipe once stalled the game for ever, /dev/zero and a file of 100 MB ran it out of memory.
TEST(TextFile, ReadsOnlyARegularFileUpToItsBound) {
    const fs::path dir = fs::temp_directory_path() / ("splitrace-text-bound-" + std::to_string(::getpid()));
    fs::remove_all(dir);
    fs::create_directories(dir);
    ASSERT_EQ(::mkfifo((dir / "pipe.json").c_str(), 0644), 0);
    std::ofstream(dir / "ten.json") << "0123456789";
    struct Case {
        fs::path file;
        std::uintmax_t bound;
        std::optional<std::string> text;
        const char* fault;
    };
    const Case cases[] = {
        {dir / "ten.json", 10, "0123456789", ""},
        {dir / "ten.json", 9, std::nullopt, "holds 10 bytes, more than the 9 it may hold"},
        {dir / "pipe.json", 100, std::nullopt, "is a named pipe, not a regular file"},
        {"/dev/zero", 100, std::nullopt, "is a device, not a regular file"},
        {dir, 100, std::nullopt, "is a directory, not a regular file"},
        {dir / "missing.json", 100, std::nullopt, "cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file.string() + " up to " + std::to_string(c.bound));
        const ReadText read = read_text_file(c.file, c.bound);
        EXPECT_EQ(read.text, c.text);
        EXPECT_EQ(read.fault, c.fault);
    }
    fs::remove_all(dir);
}

// The library parses any depth, but writing a deep value out (a fault that quotes it) recursed
// until the stack overflowed: 80,000 brackets crashed the game.
TEST(JsonText, AValueNestedDeeperThanTheBoundIsRefusedWithItsLine) {
    const auto nested = [](int depth) { return std::string(static_cast<std::size_t>(depth), '[') + std::string(static_cast<std::size_t>(depth), ']'); };
    nlohmann::json parsed;
    EXPECT_EQ(parse_json(nested(max_json_depth), parsed), "");
    EXPECT_EQ(parse_json("{\"a\":\n" + nested(max_json_depth), parsed), "not valid JSON: nested more than 64 levels deep at line 2");
    EXPECT_EQ(parse_json(nested(80000), parsed), "not valid JSON: nested more than 64 levels deep at line 1");
    // Brackets in strings, escaped quotes among them, are text.
    EXPECT_EQ(parse_json("[\"" + std::string(100, '[') + "\\\"\"]", parsed), "");
    EXPECT_EQ(parsed[0].get<std::string>().size(), 101u);
}

}  // namespace
}  // namespace splitrace::platform
