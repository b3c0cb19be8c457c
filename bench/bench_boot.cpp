// Boot to the menu as a player waits for it: a fresh engine with the game's services, the loading
// scene, the background build of the menu behind its progress bar, until the menu is active. The
// whole-process figure (start-up, store, exit) is taken by timing `splitrace --headless --script`.
#include <benchmark/benchmark.h>

#include "platform/button.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"

namespace {

void BM_BootToMenu(benchmark::State& state) {
    long frames = 0;
    for (auto _ : state) {
        splitrace::platform::Engine engine(splitrace::platform::open_memory_settings_store(), 1);
        engine.log().set_echo(false);
        splitrace::scenes::install_game(engine);
        splitrace::scenes::boot_game(engine);
        while (engine.scene()->build_index() != splitrace::platform::SceneCatalogue::menu_scene) {
            engine.run_frame(0.02f);
            ++frames;
        }
        benchmark::DoNotOptimize(engine.scene());
    }
    state.counters["frames"] = benchmark::Counter(static_cast<double>(frames), benchmark::Counter::kAvgIterations);
}
BENCHMARK(BM_BootToMenu)->Unit(benchmark::kMillisecond);

// One frame of the menu once it stands: what the menu costs while a player looks at it.
void BM_MenuFrame(benchmark::State& state) {
    splitrace::platform::Engine engine(splitrace::platform::open_memory_settings_store(), 1);
    engine.log().set_echo(false);
    splitrace::scenes::install_game(engine);
    splitrace::scenes::boot_game(engine);
    while (engine.scene()->build_index() != splitrace::platform::SceneCatalogue::menu_scene) engine.run_frame(0.02f);
    for (auto _ : state) engine.run_frame(0.02f);
}
BENCHMARK(BM_MenuFrame)->Unit(benchmark::kMicrosecond);

// Whether a press reaches a button: the check walks the scene for a blocking panel drawn over it
// (here the city map's lock), which a player's tap pays once.
void BM_MenuPressCheck(benchmark::State& state) {
    splitrace::platform::Engine engine(splitrace::platform::open_memory_settings_store(), 1);
    engine.log().set_echo(false);
    splitrace::scenes::install_game(engine);
    splitrace::scenes::boot_game(engine);
    while (engine.scene()->build_index() != splitrace::platform::SceneCatalogue::menu_scene) engine.run_frame(0.02f);
    engine.scene()->find("LevelsPanelP1")->set_active(true);
    auto* city = engine.scene()->find("CityMap1")->get<splitrace::platform::Button>();
    for (auto _ : state) benchmark::DoNotOptimize(city->can_press());
}
BENCHMARK(BM_MenuPressCheck)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
