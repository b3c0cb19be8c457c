// Opens web links in the desktop's browser. Only http and https links are passed on, and each goes
// to the desktop's opener (xdg-open) as one argument of a program started directly, never through
// a shell, so nothing in a link can become a command. The launcher is replaceable: tests and the
// headless game record the request instead of starting a browser. One per engine, found or made by
// link_opener(engine). Main thread only.
#pragma once

#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace splitrace::platform {

class Engine;

// Starts argv[0] (looked up on PATH) with the rest as its arguments, without waiting for it.
// Returns empty once it has started, else a one-line reason.
using Launcher = std::function<std::string(const std::vector<std::string>& argv)>;

// The real launcher: posix_spawn with standard input and output on /dev/null (the headless game's
// output stays its own); the child is reaped in the background.
std::string spawn_program(const std::vector<std::string>& argv);

// An http or https link with a host and no spaces or control characters.
bool is_web_link(std::string_view link);

class LinkOpener {
public:
    static constexpr std::string_view opener = "xdg-open";

    LinkOpener() : launcher_(spawn_program) {}
    explicit LinkOpener(Launcher launcher) : launcher_(std::move(launcher)) {}

    void set_launcher(Launcher launcher) { launcher_ = std::move(launcher); }

    // Empty when the opener was started; otherwise why the link was not opened, one line.
    std::string open(std::string_view link) const;

private:
    Launcher launcher_;
};

// The engine's link opener, added the first time anything asks for it.
LinkOpener& link_opener(Engine& engine);

}  // namespace splitrace::platform
