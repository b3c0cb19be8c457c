// Runs the built game as a program, windowed under Xvfb or SDL's off-screen driver, for the
// windowed tests: each test gets a folder of its own, scripts with WORK standing for it, and the
// game's output in files.
#pragma once

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "app/game_process.h"

namespace splitrace::testing {

namespace fs = std::filesystem;

class WindowedRunTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;
        std::string out;
        std::string err;
    };

    void SetUp() override {
        const char* dir = std::getenv("SPLITRACE_TEST_BINARY_DIR");
        ASSERT_NE(dir, nullptr) << "run through CTest, which says where the game is built";
        program_ = fs::path(dir) / "splitrace";
        source_ = fs::path(SPLITRACE_TEST_SOURCE_DIR);
        work_ = fs::temp_directory_path() / ("splitrace-windowed-" + std::to_string(::getpid()) + "-" +
                                             ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(work_);
        fs::create_directories(work_);
    }
    void TearDown() override {
        if (!HasFailure()) fs::remove_all(work_);
    }

    // The script with WORK standing for this test's folder.
    fs::path script(const std::string& name, std::string text) {
        for (std::size_t at; (at = text.find("WORK")) != std::string::npos;) text.replace(at, 4, work_.string());
        std::ofstream(work_ / name) << text;
        return work_ / name;
    }

    // A game started by start(), its output going to files until finish() reads them.
    struct Started {
        pid_t pid = -1;
        fs::path out, err;
    };

    // Starts the game with `env` added to this process's environment, so that two runs can play
    // side by side. Mesa's software renderer draws on the game's own thread: CTest runs the tests
    // side by side already, and a rendering thread per core in each game would only fight. In a
    // sanitized build LeakSanitizer skips what D-Bus keeps of the connection SDL opens, and only that.
    Started start(std::vector<std::string> args, std::vector<std::string> env, const std::string& tag) {
        Started s{-1, work_ / (tag + ".out"), work_ / (tag + ".err")};
        const std::string program = args.front();
        args.erase(args.begin());
        const char* leak_options = std::getenv("LSAN_OPTIONS");
        env.insert(env.begin(), {"LP_NUM_THREADS=0", std::string("LSAN_OPTIONS=") + (leak_options ? leak_options : "") +
                                                         (leak_options && *leak_options ? ":" : "") + "suppressions=" +
                                                         (source_ / "windowed" / "leaks.supp").string()});
        s.pid = spawn_game(program, args, s.out, s.err, env);
        if (s.pid < 0) ADD_FAILURE() << "cannot start " << program;
        return s;
    }
    Run finish(const Started& s) {
        Run r;
        if (s.pid < 0) return r;
        int status = 0;
        waitpid(s.pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(s.out);
        r.err = read_file(s.err);
        return r;
    }
    Run run(std::vector<std::string> args, std::vector<std::string> env, const std::string& tag) {
        return finish(start(std::move(args), std::move(env), tag));
    }
    std::vector<std::string> game(const fs::path& script_file, const std::string& data, std::vector<std::string> more = {}) {
        std::vector<std::string> args{program_.string(), "--data-dir", (work_ / data).string(), "--fresh", "--script",
                                      script_file.string()};
        args.insert(args.end(), more.begin(), more.end());
        return args;
    }
    // Off screen: the same pictures as under an X server, without one.
    static std::vector<std::string> offscreen() { return {"SDL_VIDEODRIVER=offscreen", "SDL_AUDIODRIVER=dummy"}; }

    fs::path program_;
    fs::path source_;
    fs::path work_;
};

}  // namespace splitrace::testing
