// The game as a child process, its output in files: for tests that run the executable as a player
// or a CI job would, signal it, kill it or run it in a window.
#pragma once

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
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

}  // namespace splitrace::testing
