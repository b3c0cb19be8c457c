// Runs the built game as a program, windowed under Xvfb or SDL's off-screen driver, for the
// windowed tests: each test gets a folder of its own, scripts with WORK standing for it, and the
// game's output in files.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace splitrace::testing {

namespace fs = std::filesystem;

inline std::string read_file(const fs::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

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

    // Runs the game with `env` added to this process's environment.
    Run run(std::vector<std::string> args, const std::vector<std::string>& env, const std::string& tag) {
        std::vector<std::string> env_text;
        for (char** e = environ; *e; ++e) env_text.emplace_back(*e);
        env_text.insert(env_text.end(), env.begin(), env.end());
        std::vector<char*> envp;
        for (std::string& e : env_text) envp.push_back(e.data());
        envp.push_back(nullptr);
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        const fs::path out = work_ / (tag + ".out"), err = work_ / (tag + ".err");
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        pid_t pid = -1;
        const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        EXPECT_EQ(failed, 0) << "cannot start " << args[0];
        Run r;
        int status = 0;
        waitpid(pid, &status, 0);
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(out);
        r.err = read_file(err);
        return r;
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
