// Each race scene's first open in a process, as a player meets it after launch: the game booted to
// the menu, and nothing a race makes once and keeps (synthesised sounds, shared meshes, shapes) made
// yet. Every run forks a child from a parent that has opened nothing; the child boots the game to
// the menu, opens the scene and runs its first frame, and reports the wall time of that open and
// frame. bench_race times the same opens repeated in one process.
#include <benchmark/benchmark.h>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <memory>
#include <string>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_catalogue.h"
#include "platform/scene_loader.h"
#include "platform/settings_store.h"
#include "scenes/game_boot.h"
#include "scenes/race_scene.h"

namespace {

constexpr float frame_time = 0.02f;  // the headless runner's default, s

// In the child: the seconds the open and its first frame took, or a negative value on failure.
double open_once(const std::string& name) {
    auto engine = std::make_unique<splitrace::platform::Engine>(splitrace::platform::open_memory_settings_store(), 1);
    engine->log().set_echo(false);
    splitrace::scenes::install_game(*engine);
    splitrace::scenes::boot_game(*engine);
    for (int frames = 0; engine->scene()->build_index() != splitrace::platform::SceneCatalogue::menu_scene; ++frames) {
        if (frames == 1000) return -1.0;
        engine->run_frame(frame_time);
    }
    auto& loader = *engine->service<splitrace::platform::SceneLoader>();
    const auto start = std::chrono::steady_clock::now();
    if (!loader.open(name)) return -1.0;
    engine->run_frame(frame_time);
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    return engine->scene() && engine->scene()->name() == name ? seconds : -1.0;
}

void BM_FirstOpenRaceScene(benchmark::State& state) {
    const std::string& name = splitrace::scenes::race_scene_names()[static_cast<std::size_t>(state.range(0))];
    state.SetLabel(name);
    for (auto _ : state) {
        int fds[2];
        if (pipe(fds) != 0) {
            state.SkipWithError("no pipe");
            break;
        }
        const pid_t child = fork();
        if (child == 0) {
            close(fds[0]);
            const double seconds = open_once(name);
            const bool sent = write(fds[1], &seconds, sizeof seconds) == sizeof seconds;
            _exit(sent ? 0 : 1);
        }
        close(fds[1]);
        double seconds = -1.0;
        const bool got = child > 0 && read(fds[0], &seconds, sizeof seconds) == sizeof seconds;
        close(fds[0]);
        int status = 0;
        if (child > 0) waitpid(child, &status, 0);
        if (!got || seconds < 0.0 || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            state.SkipWithError("the scene did not open");
            break;
        }
        state.SetIterationTime(seconds);
    }
}
BENCHMARK(BM_FirstOpenRaceScene)->DenseRange(0, 15)->UseManualTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
