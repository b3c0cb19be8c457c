// The link opener: which links pass, the opener's argument list, and the real launcher starting a
// program directly (never a browser here: tests start `touch` or nothing at all).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "platform/link_opener.h"

namespace splitrace::platform {
namespace {

// Tests links in stages: first the plain yes-or-no check on strings, then an opener whose launcher
// is a stub that starts nothing, and last the real launcher, whose work shows up as a file on
// disk. The opener and the launcher both report by string, where empty means success and other
// text is the reason for failing, so the tests compare strings and expect no exceptions.
TEST(LinkOpener, PassesOnlyHttpAndHttpsLinksWithAHost) {
    const struct {
        const char* link;
        bool web;
    } cases[] = {
        {"https://discord.gg/splitrace", true},
        {"http://example.org", true},
        {"HTTPS://Example.org/Path?q=1#top", true},
        {"https://user@host:8080/x", true},
        {"https://host/a;b&c=$(x)`y`|z", true},
        {"", false},
        {"https://", false},
        {"https:///path", false},
        {"https://:80/", false},
        {"ftp://example.org", false},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"--help", false},
        {" https://example.org", false},
        {"https://exa mple.org", false},
        {"https://example.org/\tx", false},
        {"https://example.org/\x7f", false},
        {"httpsx://example.org", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(is_web_link(c.link), c.web);
    }
}

TEST(LinkOpener, HandsTheLinkToTheDesktopOpenerAsOneArgument) {
    std::vector<std::vector<std::string>> started;
    // The stub holds a reference to the list, so the list is declared first and outlives the
    // opener.
    LinkOpener opener([&started](const std::vector<std::string>& argv) {
        started.push_back(argv);
        return std::string();
    });
    EXPECT_EQ(opener.open("https://example.org/a b"), "link not opened, only http and https links are: \"https://example.org/a b\"");
    EXPECT_EQ(opener.open("https://example.org/?a=1&b=2"), "");
    // One entry after two calls shows that the refused link never reached the launcher; the
    // assertion also guards the started[0] below.
    ASSERT_EQ(started.size(), 1u);
    EXPECT_EQ(started[0], (std::vector<std::string>{"xdg-open", "https://example.org/?a=1&b=2"}));
}

TEST(LinkOpener, ARefusalShowsTheLinkOnOneLine) {
    LinkOpener opener([](const std::vector<std::string>&) { return std::string(); });
    // With 500 letters in the link, a message under 300 characters must have been shortened.
    const std::string why = opener.open("file:///x\nsecond line\r" + std::string(500, 'a'));
    EXPECT_EQ(why.find('\n'), std::string::npos);
    EXPECT_EQ(why.find('\r'), std::string::npos);
    EXPECT_LT(why.size(), 300u);
}

TEST(LinkOpener, TheRealLauncherStartsTheProgramWithoutAShell) {
    // The process id keeps test runs going on side by side out of each other's directory.
    const std::filesystem::path dir = std::filesystem::temp_directory_path() / ("splitrace-spawn-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    // A shell would split this name at the space and run what follows the semicolon.
    const std::filesystem::path made = dir / "a b; touch c";
    EXPECT_EQ(spawn_program({"touch", made.string()}), "");
    // The launcher does not wait for the program to finish, so the file is polled for, up to 500 *
    // 10 ms = 5 s.
    for (int i = 0; i < 500 && !std::filesystem::exists(made); ++i) std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_TRUE(std::filesystem::exists(made));
    EXPECT_FALSE(std::filesystem::exists(dir / "c"));
    EXPECT_FALSE(std::filesystem::exists(dir / "a"));
    std::filesystem::remove_all(dir);
}

TEST(LinkOpener, AProgramThatCannotStartSaysWhy) {
    EXPECT_EQ(spawn_program({"splitrace-no-such-program"}), "could not start splitrace-no-such-program: No such file or directory");
    EXPECT_EQ(spawn_program({}), "no program to start");
}

}  // namespace
}  // namespace splitrace::platform
