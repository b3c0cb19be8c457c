// What drawing costs the game before any back end draws: gathering a frame (every camera's
// instances culled to its frustum, every canvas's widgets, bodies blended between steps) for the
// menu, a one-player and a two-player race, and a whole headless race frame with and without it.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>

#include "platform/engine.h"
#include "platform/render_service.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"
#include "vehicles/autopilot.h"

namespace {

using splitrace::platform::Engine;

constexpr float frame_time = 0.02f;
const char* const scenes[] = {"Menu", "Track1P1", "Track1"};

std::unique_ptr<Engine> open(const char* scene) {
    auto engine = std::make_unique<Engine>(splitrace::platform::open_memory_settings_store(), 1);
    engine->log().set_echo(false);
    splitrace::scenes::install_game(*engine);
    engine->service<splitrace::platform::SceneLoader>()->open(scene);
    for (int i = 0; i < 200; ++i) engine->run_frame(frame_time);  // past the countdown
    return engine;
}

void BM_BuildFrame(benchmark::State& state) {
    const char* name = scenes[state.range(0)];
    state.SetLabel(name);
    auto engine = open(name);
    auto& service = splitrace::platform::render_service(*engine);
    std::size_t instances = 0;
    for (auto _ : state) {
        const auto& frame = service.build_frame(*engine, *engine->scene());
        instances = 0;
        for (const auto& view : frame.cameras) instances += view.instances.size();
        benchmark::DoNotOptimize(instances);
    }
    state.counters["instances"] = double(instances);
}
BENCHMARK(BM_BuildFrame)->DenseRange(0, 2)->Unit(benchmark::kMicrosecond);

// A two-player race frame on the autopilot, its picture gathered (as a back end that draws every
// frame asks) or, as headless, never asked for and so never built.
void BM_TwoPlayerRaceFrame(benchmark::State& state) {
    const bool drawn = state.range(0) != 0;
    state.SetLabel(drawn ? "frames gathered" : "no frames");
    auto engine = open("Track1");
    auto& pilot = engine->add_service(std::make_unique<splitrace::vehicles::Autopilot>(*engine));
    pilot.set_seats({"player1", "player2"});
    auto& service = splitrace::platform::render_service(*engine);
    for (auto _ : state) {
        engine->run_frame(frame_time);
        if (drawn) benchmark::DoNotOptimize(service.last_frame().cameras.size());
    }
}
BENCHMARK(BM_TwoPlayerRaceFrame)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
