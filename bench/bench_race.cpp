// Race scenes as a player meets them: how long each takes to open (built whole, then its first
// frame, where the colliders enter the physics world), and a whole three-lap one-player race on the
// autopilot from boot to the result, counted in seconds of game time per second of wall time. These
// opens follow one another in one process, as a restart does; bench_first_open times each scene's
// first open in a fresh process.
#include <benchmark/benchmark.h>

#include <string>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"
#include "scenes/race_scene.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace {

using splitrace::platform::Engine;

constexpr float frame_time = 0.02f;  // the headless runner's default, s

std::unique_ptr<Engine> make_game() {
    auto engine = std::make_unique<Engine>(splitrace::platform::open_memory_settings_store(), 1);
    engine->log().set_echo(false);
    splitrace::scenes::install_game(*engine);
    return engine;
}

void BM_OpenRaceScene(benchmark::State& state) {
    const std::string& name = splitrace::scenes::race_scene_names()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    auto engine = make_game();
    auto& loader = *engine->service<splitrace::platform::SceneLoader>();
    for (auto _ : state) {
        // As the game's own ways into a race do: the free-roam city freezes the game while its cars
        // are picked, and a frozen first frame would skip the physics step being timed.
        engine->clock().set_time_scale(1.0f);
        loader.open(name);
        engine->run_frame(frame_time);
        benchmark::DoNotOptimize(engine->scene());
    }
}
BENCHMARK(BM_OpenRaceScene)->DenseRange(0, 15)->Unit(benchmark::kMillisecond);

// Boot, menu, the one-player pick of Track 1, then the autopilot drives until the result freezes
// the game. The rate counter is game seconds per wall second.
void BM_WholeOnePlayerRace(benchmark::State& state) {
    double game_seconds = 0.0;
    for (auto _ : state) {
        auto engine = make_game();
        auto& pilot = engine->add_service(std::make_unique<splitrace::vehicles::Autopilot>(*engine));
        splitrace::scenes::boot_game(*engine);
        long frames = 0;
        auto run_until = [&](auto done) {
            while (!done() && frames < 100000) {
                engine->run_frame(frame_time);
                ++frames;
            }
        };
        run_until([&] { return engine->scene()->build_index() == splitrace::platform::SceneCatalogue::menu_scene; });
        engine->store().set_string(splitrace::state::keys::PlayerCount, "1");
        engine->scene()->find_component("TrackSelectorP1")->type_info().find_operation("Track1")->call(
            *engine->scene()->find_component("TrackSelectorP1"), {});
        run_until([&] { return engine->scene()->name() == "Track1P1"; });
        pilot.set_seats({"player1"});
        run_until([&] { return engine->clock().time_scale() == 0.0f; });
        if (engine->scene()->name() != "Track1P1" || engine->clock().time_scale() != 0.0f) {
            state.SkipWithError("the race did not end");
            break;
        }
        game_seconds += frames * frame_time;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
    state.counters["game_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_WholeOnePlayerRace)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
