// splitrace: boots the game as a player would, through the loading scene into the menu. Headless it
// runs the same frame loop without a window: for a number of frames, a scenario script, or until
// interrupted. Exit status: 0 done, 1 a start-up failure or a failed script, 2 a bad command line or
// script.
#include <chrono>
#include <csignal>
#include <filesystem>
#include <iostream>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "app/command_line.h"
#include "app/script_runner.h"
#include "platform/ad_service.h"
#include "platform/engine.h"
#include "platform/link_opener.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"

namespace {

volatile std::sig_atomic_t interrupted = 0;

extern "C" void on_signal(int) { interrupted = 1; }

void catch_signals() {
    struct sigaction action {};
    action.sa_handler = on_signal;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
}

// The store and its journal files, so that the next open starts empty.
std::string remove_store(const std::filesystem::path& data_dir) {
    const std::filesystem::path file = splitrace::platform::settings_file(data_dir);
    for (const char* suffix : {"", "-wal", "-shm"}) {
        std::error_code ec;
        std::filesystem::remove(file.string() + suffix, ec);
        if (ec) return "cannot empty the settings store " + file.string() + suffix + ": " + ec.message();
    }
    return {};
}

}  // namespace

int main(int argc, char** argv) {
    using namespace splitrace;
    // First of all: a signal that comes while the game is still starting up (opening the store,
    // building the catalogue) must end it cleanly too, not kill it before it has a handler.
    catch_signals();
    const auto parsed = app::parse_command_line(std::vector<std::string>(argv + 1, argv + argc));
    if (!parsed.error.empty()) {
        std::cerr << "splitrace: " << parsed.error << "\n" << app::usage();
        return 2;
    }
    const app::Options& options = parsed.options;
    if (options.help) {
        std::cout << app::usage();
        return 0;
    }
    if (!options.headless) std::cerr << "splitrace: there is no windowed build yet; running headless\n";

    // A bad script is reported before anything is touched.
    app::LoadedScript script;
    if (options.script) {
        script = app::load_script(*options.script);
        if (!script.error.empty()) {
            std::cerr << "splitrace: " << script.error << "\n";
            return 2;
        }
    }

    const std::filesystem::path data_dir = app::resolve_data_dir(options);
    if (data_dir.empty()) {
        std::cerr << "splitrace: no data directory: HOME is not set; pass --data-dir DIR\n";
        return 1;
    }
    if (options.fresh) {
        if (std::string why = remove_store(data_dir); !why.empty()) {
            std::cerr << "splitrace: " << why << "\n";
            return 1;
        }
    }
    platform::OpenedStore opened = platform::open_settings_store(data_dir);
    if (!opened.store) {
        std::cerr << "splitrace: " << opened.message << "\n";
        return 1;
    }

    platform::Engine engine(std::move(opened.store), options.seed);
    // Made first, so that a script's "log" sees every line of the run, start-up's included.
    std::optional<app::ScriptRunner> runner;
    if (options.script) runner.emplace(engine, options.frame_time, std::cout);
    if (!opened.message.empty()) engine.log().write(opened.message);
    scenes::install_game(engine);
    if (auto* ads = engine.service<platform::AdService>()) {
        platform::AdNetworkSettings network = ads->network();
        app::apply_ad_options(options, network);  // checked while parsing
        ads->set_network(std::move(network));
    }
    // Headless there is no desktop to show a browser on: the request is only logged.
    platform::link_opener(engine).set_launcher([&engine](const std::vector<std::string>& argv) {
        engine.log().write("headless: not opening " + (argv.size() > 1 ? argv[1] : std::string()));
        return std::string();
    });
    scenes::boot_game(engine);

    const auto wall_start = std::chrono::steady_clock::now();
    const auto report = [&](long frames) {
        const double wall = std::chrono::duration<double>(std::chrono::steady_clock::now() - wall_start).count();
        const double game = static_cast<double>(frames) * options.frame_time;
        std::cerr << "splitrace: " << frames << " frames, " << game << " s of game time in " << wall << " s";
        if (wall > 0.0) std::cerr << " (" << game / wall << " times real time)";
        std::cerr << "\n";
    };

    if (runner) {
        const int status = runner->run(script.script, [] { return interrupted != 0; });
        report(runner->frames_run());
        if (runner->stopped()) std::cerr << "splitrace: interrupted; the script did not finish\n";
        return status;
    }

    // Without a script or a frame count the game plays in real time, as it would in a window.
    const bool real_time = !options.frames;
    const auto frame_length = std::chrono::duration<double>(options.frame_time);
    auto next_frame = std::chrono::steady_clock::now();
    long frames = 0;
    while ((!options.frames || frames < *options.frames) && !engine.quit_requested() && !interrupted) {
        engine.run_frame(options.frame_time);
        ++frames;
        if (real_time) {
            next_frame += std::chrono::duration_cast<std::chrono::steady_clock::duration>(frame_length);
            std::this_thread::sleep_until(next_frame);
        }
    }
    report(frames);
    return engine.quit_requested() ? engine.exit_code() : 0;
}
