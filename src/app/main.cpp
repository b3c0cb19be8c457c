// splitrace: boots the game as a player would, through the loading scene into the menu, in a window
// with sound; with --headless, or where there is no display, it runs the same frame loop without
// them. Either way it runs for a number of frames, a scenario script, or until closed or
// interrupted. Exit status: 0 done, 1 a start-up failure or a failed script, 2 a bad command line or
// script.
#include <algorithm>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/page_hooks.h"
#include "app/script_runner.h"
#include "app/window_module.h"
#include "platform/ad_service.h"
#include "platform/assets.h"
#include "platform/engine.h"
#include "platform/link_opener.h"
#include "platform/log.h"
#include "platform/render_service.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"

// What the frames use. In the browser the page calls each frame after main has returned, so there
// it is made on the heap and never destroyed; on the desktop it lives on main's stack.
#ifdef __EMSCRIPTEN__
#include <emscripten.h>
#define SPLITRACE_KEPT(type, name, ...) type& name = *new type{__VA_ARGS__}
#else
#define SPLITRACE_KEPT(type, name, ...) type name{__VA_ARGS__}
#endif

namespace {

// Standard output and error through the C library: the game sets up no C++ stream, whose locale
// machinery would cost every headless run half a megabyte of the runtime's pages.
void print(std::FILE* to, const std::string& text) {
    std::fwrite(text.data(), 1, text.size(), to);
    std::fflush(to);
}
// One line on standard error, as every message of the game's own starts.
// Values from the command line, a file or the system may hold line breaks; the message stays one line.
void say(const std::string& line) { print(stderr, "splitrace: " + splitrace::platform::one_line(line) + "\n"); }

// %g, as the closing line has always printed its figures.
std::string figure(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value);
    return text;
}

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_signal(int) { interrupted = 1; }

void catch_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The assets: --assets, else installed beside the binary (../share/splitrace/assets), else an
// assets folder next to it, else the source tree this build was made from. Empty when none holds
// the tracks.
std::filesystem::path find_assets(const splitrace::app::Options& options, const std::filesystem::path& binary_dir) {
    namespace fs = std::filesystem;
    const auto usable = [](const fs::path& dir) {
        std::error_code ec;
        return fs::is_directory(dir / "tracks", ec);
    };
    if (options.assets) return usable(*options.assets) ? *options.assets : fs::path();
    if (!binary_dir.empty()) {
        for (const fs::path& dir : {binary_dir / ".." / "share" / "splitrace" / "assets", binary_dir / "assets"}) {
            std::error_code ec;
            if (usable(dir)) return fs::weakly_canonical(dir, ec);
        }
    }
    const fs::path built = splitrace::platform::assets_dir();
    return usable(built) ? built : fs::path();
}

// The folder of this executable, which the assets and the window layer are found from; empty
// where the system will not say.
std::filesystem::path binary_dir() {
#ifdef __EMSCRIPTEN__
    return "/";  // the page packs its assets at the root of its file system
#endif
    std::error_code ec;
    const std::filesystem::path binary = std::filesystem::read_symlink("/proc/self/exe", ec);
    return ec ? std::filesystem::path() : binary.parent_path();
}

// What the game needs before its engine starts: its assets, the script checked whole, the store.
struct Prepared {
    std::filesystem::path assets;
    splitrace::app::LoadedScript script;
    splitrace::platform::OpenedStore store;
};

// Finds and opens them; the status to exit with when one is missing or bad, none when all are there.
std::optional<int> prepare(const splitrace::app::Options& options, const std::filesystem::path& here, Prepared& out) {
    using namespace splitrace;
    out.assets = find_assets(options, here);
    if (out.assets.empty()) {
        say("no game assets in " + (options.assets ? options.assets->string() : std::string("the installed folders")) +
            " (a tracks folder is missing); pass --assets DIR");
        return 1;
    }
    platform::set_assets_dir(out.assets);

    // A bad script is reported before anything is touched.
    if (options.script) {
        out.script = app::load_script(*options.script);
        if (!out.script.error.empty()) {
            say(out.script.error);
            return 2;
        }
    }

    const std::filesystem::path data_dir = app::resolve_data_dir(options);
    if (data_dir.empty()) {
        say("no data directory: HOME is not set; pass --data-dir DIR");
        return 1;
    }
    out.store = platform::open_settings_store(data_dir, options.fresh);
    if (!out.store.store) {
        say(out.store.message);
        return 1;
    }
    // The page keeps the store's folder in the browser's storage, saved after each write.
    out.store.store = app::page_store(std::move(out.store.store));
    return std::nullopt;
}

// The window, when the command line asks for one and the system has a display; null to run
// headless. `status` is set when the game must stop instead of running on without it.
std::unique_ptr<splitrace::window::GameWindow> open_game_window(splitrace::platform::Engine& engine,
                                                             const splitrace::app::Options& options,
                                                             const std::filesystem::path& here, std::optional<int>& status) {
    using namespace splitrace;
    window::WindowRequest request;
    request.long_side = std::max(options.window_width, options.window_height);
    request.short_side = std::min(options.window_width, options.window_height);
    request.vsync = options.vsync;
    request.sound = options.sound;
    app::OpenedWindow opened_or_not = app::open_window(engine, request, here);
    std::unique_ptr<window::GameWindow> window = std::move(opened_or_not.window);
    const std::string& why = opened_or_not.fault;
    if (opened_or_not.module_fault) {
        // An incomplete install, not a machine without a display: say so rather than play on unseen.
        say(why + "; reinstall the game, or pass --headless");
        status = 1;
        return window;
    }
    if (!window) {
        if (options.screenshot) {
            say(why + ": cannot take a picture");
            status = 1;
            return window;
        }
        say(why + "; running headless");
    } else if (!window->sound_fault().empty() && options.sound) {
        say(window->sound_fault() + "; playing on silently");
    }
    // Scripts and counted frames keep their fixed frame time; with vsync they are shown at
    // that pace, as a player would see them.
    if (window && options.vsync) window->pace_to(options.frame_time);
    return window;
}

// The services that differ with a window and without one: the ad network's command-line settings,
// the unseen presentation, the link opener, and the script's pictures and fingers.
void fit_to_window(splitrace::platform::Engine& engine, const splitrace::app::Options& options,
                   splitrace::window::GameWindow* window, splitrace::app::ScriptRunner* runner) {
    using namespace splitrace;
    if (auto* ads = engine.service<platform::AdService>()) {
        platform::AdNetworkSettings network = ads->network();
        app::apply_ad_options(options, network);  // checked while parsing
        ads->set_network(std::move(network));
    }
    // Headless no one sees the wheel models turn or a body squat and lean, and no script step reads
    // them: that presentation is skipped.
    if (!window) platform::render_service(engine).present_unseen = false;
    // Headless there is no desktop to show a browser on: the request is only logged.
    if (!window) {
        platform::link_opener(engine).set_launcher([&engine](const std::vector<std::string>& command) {
            engine.log().write("headless: not opening " + (command.size() > 1 ? command[1] : std::string()));
            return std::string();
        });
    }
    if (runner && window) {
        runner->set_screenshooter([window](const std::filesystem::path& file) { return window->screenshot(file); });
        runner->set_touch_feeder([window](int finger, splitrace::platform::TouchPhase phase, splitrace::platform::Vec2 at) {
            window->push_touch(finger, phase, at);
        });
        runner->set_key_feeder([window](const std::string& name) { return window->push_key(name); });
    }
}

// The closing line: frames, game time and the wall-clock time they took, then the window's frame
// summary.
struct RunReport {
    float frame_time;
    const splitrace::window::GameWindow* window;
    std::chrono::steady_clock::time_point wall_start;

    void operator()(long frames) const {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        const double game = static_cast<double>(frames) * frame_time;
        std::string line = std::to_string(frames) + " frames, " + figure(game) + " s of game time in " + figure(wall) + " s";
        if (wall > 0.0) line += " (" + figure(game / wall) + " times real time)";
        say(line);
        if (window) say(window->frame_summary());
    }
};

// Without a script: frames until the count, the game quits or a signal comes. Without a frame count
// the game plays in real time: headless at its fixed frame time, in the window on the real clock
// (vsync sets the pace). The exit status.
int play(splitrace::platform::Engine& engine, const splitrace::app::Options& options, splitrace::window::GameWindow* window,
         const RunReport& report) {
    const bool real_time = !options.frames;
    const bool real_clock = window && real_time;
    const auto frame_length = std::chrono::duration<double>(options.frame_time);
    auto next_frame = std::chrono::steady_clock::now();
    auto last_frame = next_frame;
    long frames = 0;
    double game_seconds = 0.0;
    while ((!options.frames || frames < *options.frames) && !engine.quit_requested() && !interrupted) {
        float seconds = options.frame_time;
        if (real_clock) {
            const auto now = std::chrono::steady_clock::now();
            // A stall (a dragged window) drops time rather than jumping the race ahead.
            seconds = frames == 0 ? 1.0f / 60.0f : std::clamp(std::chrono::duration<float>(now - last_frame).count(), 0.0f, 0.1f);
            last_frame = now;
        }
        engine.run_frame(seconds);
        ++frames;
        game_seconds += seconds;
        if (window && options.screenshot && game_seconds + 1e-9 >= options.screenshot_after.value_or(0.0)) {
            const std::string why = window->screenshot(*options.screenshot);
            report(frames);
            if (!why.empty()) {
                say(why);
                return 1;
            }
            say("wrote " + options.screenshot->string());
            return 0;
        }
        if (real_time && !window) {
            next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame_length);
            std::this_thread::sleep_until(next_frame);
        }
    }
    report(frames);
    return engine.quit_requested() ? engine.exit_code() : 0;
}

}  // namespace

int main(int argc, char** argv) {
    using namespace splitrace;
    // First of all: a signal that comes while the game is still starting up (opening the store,
    // building the catalogue) must end it cleanly too, not kill it before it has a handler.
    catch_signals();
    const auto parsed = app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        print(stderr, "splitrace: " + platform::one_line(parsed.error) + "\n" + app::usage());
        return 2;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        print(stdout, app::usage());
        return 0;
    }

    const std::filesystem::path here = binary_dir();
    Prepared prepared;
    if (const std::optional<int> status = prepare(options, here, prepared)) return *status;

    SPLITRACE_KEPT(platform::Engine, engine, std::move(prepared.store.store), options.seed);
    // Made first, so that a script's "log" sees every line of the run, start-up's included.
    std::optional<app::ScriptRunner> runner;
    if (options.script) runner.emplace(engine, options.frame_time, [](const std::string& line) { print(stdout, line + "\n"); });
    if (!prepared.store.message.empty()) engine.log().write(prepared.store.message);
    scenes::install_game(engine, prepared.assets);

    // The window layer is loaded only here, so a headless run never maps SDL, OpenGL or X.
    SPLITRACE_KEPT(std::unique_ptr<window::GameWindow>, opened_window);
    if (!options.headless) {
        std::optional<int> status;
        opened_window = open_game_window(engine, options, here, status);
        if (status) return *status;
    }
    window::GameWindow* const window = opened_window.get();
    fit_to_window(engine, options, window, runner ? &*runner : nullptr);
    scenes::boot_game(engine);
    app::set_page_engine(&engine);

    const RunReport report{options.frame_time, window, std::chrono::steady_clock::now()};
    if (runner) {
        const int status = runner->run(prepared.script.script, [] { return interrupted != 0; });
        report(runner->frames_run());
        if (runner->stopped()) say("interrupted; the script did not finish");
        return status;
    }

#ifdef __EMSCRIPTEN__
    // The browser calls a frame each time it shows one, on its own clock.
    if (window) {
        static std::function<void()> browser_frame;
        static long frames = 0;
        static double last_ms = 0.0;
        browser_frame = [&engine, most = options.frames, report] {
            const double now = emscripten_get_now();
            const float seconds = frames == 0 ? 1.0f / 60.0f : std::clamp(float((now - last_ms) / 1000.0), 0.0f, 0.1f);
            last_ms = now;
            engine.run_frame(seconds);
            ++frames;
            if ((most && frames >= *most) || engine.quit_requested()) {
                report(frames);
                emscripten_cancel_main_loop();
            }
        };
        emscripten_set_main_loop([] { browser_frame(); }, 0, false);
        return 0;
    }
#endif
    return play(engine, options, window, report);
}
