// The game as a child process, its output in files: for tests that run the executable as a player
// or a CI job would, signal it, kill it or run it in a window. GameProcessTest gives each test a
// folder of its own and runs the built game in it; the windowed tests' fixture adds the window's needs.
#pragma once

#include <gtest/gtest.h>

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

extern char** environ;

namespace splitrace::testing {

inline std::string read_file(const std::filesystem::path& file) {
    std::ifstream in(file, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Starts `program` (a path, or a name looked up on PATH) with `args`, standard input from
// /dev/null, its output in `out` and `err`, and `env` ("NAME=value") added to this process's
// environment, in place of a variable of the same name. The answer is the child's id, or -1 when it
// could not be started.
inline pid_t spawn_game(const std::filesystem::path& program, const std::vector<std::string>& args,
                        const std::filesystem::path& out, const std::filesystem::path& err,
                        const std::vector<std::string>& env = {}) {
    std::vector<std::string> argv_text{program.string()};
    argv_text.insert(argv_text.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& a : argv_text) argv.push_back(a.data());
    argv.push_back(nullptr);
    const auto named = [](const std::string& a, const std::string& b) {
        const std::size_t eq = a.find('=');
        return eq != std::string::npos && b.compare(0, eq + 1, a, 0, eq + 1) == 0;
    };
    std::vector<std::string> env_text;
    for (char** e = environ; *e; ++e) {
        const std::string entry = *e;
        if (std::none_of(env.begin(), env.end(), [&](const std::string& added) { return named(added, entry); }))
            env_text.push_back(entry);
    }
    env_text.insert(env_text.end(), env.begin(), env.end());
    std::vector<char*> envp;
    for (std::string& e : env_text) envp.push_back(e.data());
    envp.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    pid_t pid = -1;
    const int failed = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    return failed == 0 ? pid : -1;
}

// The game executable CTest built. Empty, with the test failed, when the test was not started by
// CTest or the game is not built.
inline std::filesystem::path built_game() {
    const char* dir = std::getenv("SPLITRACE_TEST_BINARY_DIR");
    if (!dir) {
        ADD_FAILURE() << "run through CTest, which says where the game is built";
        return {};
    }
    const std::filesystem::path program = std::filesystem::path(dir) / "splitrace";
    if (!std::filesystem::exists(program)) {
        ADD_FAILURE() << program << " is not built";
        return {};
    }
    return program;
}

// A path in the temporary folder for this process and the test running in it alone, so that tests
// run side by side never share a file: "splitrace-KIND-PID-TEST".
inline std::filesystem::path temp_path_for_test(const std::string& kind) {
    std::string name = "splitrace-" + kind + "-" + std::to_string(::getpid());
    if (const ::testing::TestInfo* test = ::testing::UnitTest::GetInstance()->current_test_info())
        name += std::string("-") + test->name();
    return std::filesystem::temp_directory_path() / name;
}

// A test that runs the built game as a program in a folder of its own. A failed test leaves the
// folder, the game's output in it, for a look.
class GameProcessTest : public ::testing::Test {
protected:
    struct Run {
        int status = -1;  // the exit status, 128 + the signal for a killed game, -1 for one never started
        std::string out;
        std::string err;
    };
    // A game started by start(), its output going to files until finish() reads them.
    struct Started {
        pid_t pid = -1;
        std::filesystem::path out, err;
    };

    // `kind` names the folders of this fixture's tests.
    explicit GameProcessTest(std::string kind) : kind_(std::move(kind)) {}

    void SetUp() override {
        program_ = built_game();
        ASSERT_FALSE(program_.empty());
        work_ = temp_path_for_test(kind_);
        std::filesystem::remove_all(work_);
        std::filesystem::create_directories(work_);
    }
    void TearDown() override {
        if (!HasFailure() && !work_.empty()) std::filesystem::remove_all(work_);
    }

    std::filesystem::path write(const std::string& name, const std::string& content) {
        std::ofstream(work_ / name) << content;
        return work_ / name;
    }
    // The script with WORK standing for this test's folder, for the files it names.
    std::filesystem::path script(const std::string& name, std::string text) {
        for (std::size_t at; (at = text.find("WORK")) != std::string::npos;) text.replace(at, 4, work_.string());
        return write(name, text);
    }
    std::string data_dir(const std::string& name = "data") const { return (work_ / name).string(); }

    // Starts `program` (a path, or a name on PATH: a wrapper such as xvfb-run) with `args`, with
    // environment_ and then `env` added to this process's environment, its output in TAG.out and
    // TAG.err in this test's folder, so that runs with their own tags can play side by side.
    Started start_program(const std::filesystem::path& program, const std::vector<std::string>& args,
                          const std::vector<std::string>& env, const std::string& tag) {
        Started s{-1, work_ / (tag + ".out"), work_ / (tag + ".err")};
        std::vector<std::string> all = environment_;
        all.insert(all.end(), env.begin(), env.end());
        s.pid = spawn_game(program, args, s.out, s.err, all);
        if (s.pid < 0) ADD_FAILURE() << "cannot start " << program;
        return s;
    }
    // Starts the built game with `args`.
    Started start(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
                  const std::string& tag = "game") {
        return start_program(program_, args, env, tag);
    }
    // Waits for a started game to end and reads its output.
    Run finish(const Started& s) {
        Run r;
        if (s.pid < 0) return r;
        int status = 0;
        if (waitpid(s.pid, &status, 0) != s.pid) {
            ADD_FAILURE() << "lost the game, process " << s.pid;
            return r;
        }
        r.status = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        r.out = read_file(s.out);
        r.err = read_file(s.err);
        return r;
    }
    Run run(const std::vector<std::string>& args, const std::vector<std::string>& env = {},
            const std::string& tag = "game") {
        return finish(start(args, env, tag));
    }

    std::filesystem::path program_;
    std::filesystem::path work_;
    std::vector<std::string> environment_;  // added to every run's environment, before the run's own

private:
    std::string kind_;
};

}  // namespace splitrace::testing
