// Runs the built game as a program, windowed under Xvfb or SDL's off-screen driver, for the
// windowed tests: the process tests' fixture, with what a window needs added to every run.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

#include "app/game_process.h"

namespace splitrace::testing {

namespace fs = std::filesystem;

class WindowedRunTest : public GameProcessTest {
protected:
    WindowedRunTest() : GameProcessTest("windowed") {}

    // Mesa's software renderer draws on the game's own thread: CTest runs the tests side by side
    // already, and a rendering thread per core in each game would only fight. In a sanitized build
    // LeakSanitizer skips what D-Bus keeps of the connection SDL opens, and only that.
    void SetUp() override {
        GameProcessTest::SetUp();
        source_ = fs::path(SPLITRACE_TEST_SOURCE_DIR);
        const char* leak_options = std::getenv("LSAN_OPTIONS");
        environment_ = {"LP_NUM_THREADS=0", std::string("LSAN_OPTIONS=") + (leak_options ? leak_options : "") +
                                                (leak_options && *leak_options ? ":" : "") + "suppressions=" +
                                                (source_ / "windowed" / "leaks.supp").string()};
    }

    // The game's arguments for a script on a fresh store in the folder `data`.
    std::vector<std::string> game(const fs::path& script_file, const std::string& data, std::vector<std::string> more = {}) {
        std::vector<std::string> args{"--data-dir", data_dir(data), "--fresh", "--script", script_file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Off screen: the same pictures as under an X server, without one.
    static std::vector<std::string> offscreen() { return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}; }

    fs::path source_;
};

}  // namespace splitrace::testing
