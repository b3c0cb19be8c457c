// What a frame costs in the window on the software renderer, 1280x720 pixels: the menu and a
// two-player race standing tall (720x1280, as a two-player race keeps the menu's shape), a
// one-player race lying wide, at graphics quality 2 and 5. Each frame is the whole of it: events, the
// game's step, drawing the cameras and the widgets, presenting. SDL's off-screen driver draws what
// Xvfb shows without the copy to an X server. Counters give the median and 95th percentile.
// BM_FramePasses draws the same frames with the renderer's pass clock on, each pass finished
// before the next begins, and gives each pass's median, of wall time and of the processor time of
// all the process's threads (cpu_): where the frame's time goes.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cstdlib>
#include <memory>
#include <string>

#include "device/frame_times.h"
#include "device/gl_renderer.h"
#include "device/windowed_game.h"
#include "platform/engine.h"
#include "platform/graphics_quality.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace {

using namespace splitrace;

constexpr float frame_time = 0.02f;

enum Screen { Menu, OnePlayerRace, TwoPlayerRace };

// A window on the screen asked for at `quality`, cars on the move; null (the state skipped) when
// no window opens.
device::WindowedGame* open_screen(benchmark::State& state, platform::Engine& engine) {
    const auto screen = Screen(state.range(0));
    const int quality = int(state.range(1));
    ::setenv("SDL_VIDEODRIVER", "offscreen", 0);
    ::setenv("SDL_AUDIODRIVER", "dummy", 0);
    engine.log().set_echo(false);
    scenes::install_game(engine);
    device::DeviceSettings settings;
    settings.window.vsync = false;
    settings.sound = false;
    settings.font = device::default_font();
    if (screen == OnePlayerRace) platform::screen(engine).set_orientation(platform::ScreenOrientation::LandscapeLeft);
    std::string why;
    device::WindowedGame* window = device::WindowedGame::open(engine, settings, why);
    if (!window) {
        state.SkipWithError(("no window: " + why).c_str());
        return nullptr;
    }
    auto& pilot = engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
    auto& loader = *engine.service<platform::SceneLoader>();
    scenes::boot_game(engine);
    for (int i = 0; i < 200 && !(engine.scene() && engine.scene()->build_index() == 1); ++i) engine.run_frame(frame_time);
    if (screen == OnePlayerRace) {
        engine.store().set_string(state::keys::PlayerCount, "1");
        loader.open("Track1P1");
        pilot.set_seats({"player1"});
    } else if (screen == TwoPlayerRace) {
        engine.store().set_string(state::keys::PlayerCount, "2");
        loader.open("Track1");
        pilot.set_seats({"player1", "player2"});
    }
    platform::graphics_quality(engine).set_level(quality);
    // Past the countdown, cars on the move.
    for (int i = 0; i < 300; ++i) engine.run_frame(frame_time);
    platform::graphics_quality(engine).set_level(quality);  // the menu applies the stored setting at its start
    const platform::Vec2 size = platform::screen(engine).size();
    state.SetLabel(std::string(screen == Menu ? "menu" : screen == OnePlayerRace ? "one-player race" : "two-player race") +
                   ", quality " + std::to_string(quality) + ", " + std::to_string(int(size.x)) + "x" + std::to_string(int(size.y)));
    return window;
}

void BM_Frame(benchmark::State& state) {
    platform::Engine engine(platform::open_memory_settings_store(), 1);
    if (!open_screen(state, engine)) return;
    device::FrameTimes times;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        engine.run_frame(frame_time);
        times.add(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count());
    }
    state.counters["median_ms"] = times.quantile(0.5);
    state.counters["p95_ms"] = times.quantile(0.95);
}
BENCHMARK(BM_Frame)
    ->ArgsProduct({{Menu, OnePlayerRace, TwoPlayerRace}, {2, 5}})
    ->Iterations(300)
    ->Unit(benchmark::kMillisecond);

void BM_FramePasses(benchmark::State& state) {
    platform::Engine engine(platform::open_memory_settings_store(), 1);
    device::WindowedGame* window = open_screen(state, engine);
    if (!window) return;
    device::GlRenderer& renderer = window->renderer();
    renderer.set_pass_clock(true);
    using Pass = double device::GlRenderer::PassTimes::*;
    const std::pair<const char*, Pass> passes[] = {
        {"shadows_ms", &device::GlRenderer::PassTimes::shadows}, {"scene_ms", &device::GlRenderer::PassTimes::scene},
        {"resolve_ms", &device::GlRenderer::PassTimes::resolve}, {"bloom_ms", &device::GlRenderer::PassTimes::bloom},
        {"grade_ms", &device::GlRenderer::PassTimes::grade},     {"widgets_ms", &device::GlRenderer::PassTimes::widgets},
    };
    device::FrameTimes times[std::size(passes)], processor[std::size(passes)];
    for (auto _ : state) {
        engine.run_frame(frame_time);
        for (std::size_t i = 0; i < std::size(passes); ++i) {
            times[i].add(renderer.pass_times().*passes[i].second);
            processor[i].add(renderer.pass_processor_times().*passes[i].second);
        }
    }
    renderer.set_pass_clock(false);
    for (std::size_t i = 0; i < std::size(passes); ++i) {
        state.counters[passes[i].first] = times[i].quantile(0.5);
        state.counters[std::string("cpu_") + passes[i].first] = processor[i].quantile(0.5);
    }
}
BENCHMARK(BM_FramePasses)
    ->ArgsProduct({{OnePlayerRace, TwoPlayerRace}, {2, 5}})
    ->Iterations(200)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
