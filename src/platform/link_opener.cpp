#include "platform/link_opener.h"

#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#else
#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

#include <cerrno>
#include <cstring>
#include <memory>
#include <thread>

#include "platform/engine.h"

#ifndef __EMSCRIPTEN__
extern char** environ;
#endif

namespace splitrace::platform {

namespace {

// Lowers `text` alone, so `prefix` must be given in lower case.
bool starts_with_ignoring_case(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) return false;
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        char c = text[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != prefix[i]) return false;
    }
    return true;
}

// The link as a log line may show it: control characters would break the line, and a configured
// value can be long.
std::string printable(std::string_view text) {
    constexpr std::size_t shown = 200;
    std::string out;
    for (const char c : text.substr(0, shown))
        out += static_cast<unsigned char>(c) < 0x20 || c == 0x7f ? '?' : c;
    if (text.size() > shown) out += "...";
    return out;
}

}  // namespace

bool is_web_link(std::string_view link) {
    std::size_t rest = 0;
    if (starts_with_ignoring_case(link, "https://"))
        rest = 8;
    else if (starts_with_ignoring_case(link, "http://"))
        rest = 7;
    else
        return false;
    for (const char c : link)
        if (static_cast<unsigned char>(c) <= 0x20 || c == 0x7f) return false;
    const std::size_t host_end = link.find_first_of("/?#", rest);
    const std::string_view authority = link.substr(rest, host_end == std::string_view::npos ? link.npos : host_end - rest);
    // "user@" and ":port" around the host are allowed; the host itself must be there.
    std::string_view host = authority.substr(authority.rfind('@') == authority.npos ? 0 : authority.rfind('@') + 1);
    host = host.substr(0, host.find(':'));
    return !host.empty();
}

#ifdef __EMSCRIPTEN__

// A page starts no programs: the browser opens the link, the opener's one argument, in a new tab.
std::string spawn_program(const std::vector<std::string>& argv) {
    if (argv.size() < 2) return "no link to open";
    // With "noopener" the browser gives no window back even when it opened one.
    const int browser = EM_ASM_INT({
        if (typeof window === "undefined") return 0;
        window.open(UTF8ToString($0), "_blank", "noopener");
        return 1;
    }, argv[1].c_str());
    return browser ? std::string() : std::string("no browser to open links in");
}

#else

std::string spawn_program(const std::vector<std::string>& argv) {
    if (argv.empty() || argv.front().empty()) return "no program to start";
    std::vector<char*> args;
    args.reserve(argv.size() + 1);
    for (const std::string& a : argv) args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    const int error = posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (error != 0) return "could not start " + argv.front() + ": " + std::strerror(error);
    // The opener hands the link to the browser and exits; reap it so it leaves no zombie.
    std::thread([pid] {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return {};
}

#endif

std::string LinkOpener::open(std::string_view link) const {
    if (!is_web_link(link)) return "link not opened, only http and https links are: \"" + printable(link) + "\"";
    return launcher_({std::string(opener), std::string(link)});
}

LinkOpener& link_opener(Engine& engine) {
    if (LinkOpener* found = engine.service<LinkOpener>()) return *found;
    return engine.add_service(std::make_unique<LinkOpener>());
}

}  // namespace splitrace::platform
