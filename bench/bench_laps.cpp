// What the lap records add to a race frame, headless: the ghost (its recorder's sample of each
// player's car and its replay's pose) and the track maps (both halves' dots of a two-player race),
// each timed alone in the middle of a real race on Track 1; and the size of the ghost a whole race
// stores, with the largest a ghost can reach. Targets: under 0.05 ms a frame each, under 64 KB a
// ghost.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "race/GhostLap.h"
#include "race/GhostPlayer.h"
#include "race/GhostRecorder.h"
#include "race/TrackMap.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace {

using splitrace::platform::Engine;

constexpr float frame_time = 0.02f;
constexpr const char* ghost_key = "Ghost track1 1P";

struct Race {
    std::unique_ptr<Engine> engine = std::make_unique<Engine>(splitrace::platform::open_memory_settings_store(), 1);
    splitrace::vehicles::Autopilot* pilot = nullptr;

    explicit Race(const char* player_count) {
        engine->log().set_echo(false);
        splitrace::scenes::install_game(*engine);
        engine->store().set_string(splitrace::state::keys::PlayerCount, player_count);
        engine->store().set_int(splitrace::state::keys::SelectedCarP2, 5);
        pilot = &engine->add_service(std::make_unique<splitrace::vehicles::Autopilot>(*engine));
    }
    void open(const std::string& scene, std::vector<std::string> seats) {
        engine->clock().set_time_scale(1.0f);
        engine->service<splitrace::platform::SceneLoader>()->open(scene);
        pilot->set_seats(std::move(seats));
    }
    // Runs until the result, or `frames` frames.
    void run(long frames = 100000) {
        for (long f = 0; f < frames && engine->clock().time_scale() > 0.0f; ++f) engine->run_frame(frame_time);
    }
};

// A one-player race that stores its best lap as the ghost, then the next race, halfway round its
// second lap with the ghost out on the track.
void BM_GhostPerFrame(benchmark::State& state) {
    Race race("1");
    race.open("Track1P1", {"player1"});
    race.run();
    race.engine->run_frame(frame_time);
    race.open("Track1P1", {"player1"});
    race.run(150 + 1500 + 700);
    auto* scene = race.engine->scene();
    auto* player = scene->find_component<splitrace::race::GhostPlayer>();
    auto* recorder = scene->find_component<splitrace::race::GhostRecorder>();
    if (!player || !recorder || player->step() < 0) {
        state.SkipWithError("no ghost on the track");
        return;
    }
    // A step's sample is kept in a lap of its own too: within one step the recorder's own lap
    // takes only its first.
    splitrace::race::GhostLap lap;
    lap.reserve();
    int step = 0;
    for (auto _ : state) {
        recorder->sample();
        player->follow();
        lap.record(step, {player->Car->position(), player->Car->rotation()});
        if (++step == int(splitrace::race::GhostLap::max_samples)) lap.clear(), step = 0;
        benchmark::DoNotOptimize(player->Car->position());
    }
}
BENCHMARK(BM_GhostPerFrame)->Unit(benchmark::kNanosecond);

// Both halves' maps of a two-player race, a minute in.
void BM_MapsPerFrame(benchmark::State& state) {
    Race race("2");
    race.open("Track1", {"player1", "player2"});
    race.run(3000);
    std::vector<splitrace::race::TrackMap*> maps;
    for (const char* half : {"RaceUI/Player1UI/Player1Driving/P1TrackMap", "RaceUI/Player2UI/Player2Driving/P2TrackMap"})
        if (auto* object = race.engine->scene()->find(half)) maps.push_back(object->get<splitrace::race::TrackMap>());
    if (maps.size() != 2 || !maps[0] || !maps[1]) {
        state.SkipWithError("no maps");
        return;
    }
    for (auto _ : state)
        for (auto* map : maps) map->refresh();
}
BENCHMARK(BM_MapsPerFrame)->Unit(benchmark::kNanosecond);

// The ghost a whole race stores, and the largest one: a lap long enough to be thinned to the cap.
void BM_GhostSize(benchmark::State& state) {
    Race race("1");
    race.open("Track1P1", {"player1"});
    race.run();
    race.engine->run_frame(frame_time);
    const std::string stored = race.engine->store().get_string(ghost_key);
    const auto ghost = splitrace::race::GhostLap::decode(stored, ghost_key);
    if (!ghost) {
        state.SkipWithError("no ghost stored");
        return;
    }
    // The most samples a ghost keeps: a lap that ends just before its samples would be thinned.
    constexpr int longest_steps = int(splitrace::race::GhostLap::max_samples);
    splitrace::race::GhostLap longest;
    longest.reserve();
    for (int step = 0; step < longest_steps; ++step)
        longest.record(step, {splitrace::platform::Vec3(float(step % 900), 0.0f, float(step / 900)), {}});
    longest.finish(longest_steps, {});
    std::size_t largest = 0;
    for (auto _ : state) {
        const std::string text = longest.encode(ghost_key);
        largest = text.size();
        benchmark::DoNotOptimize(text.data());
    }
    state.counters["race_ghost_bytes"] = double(stored.size());
    state.counters["race_ghost_lap_s"] = ghost->lap_steps * 0.02;
    state.counters["race_ghost_samples"] = double(ghost->samples.size());
    state.counters["largest_ghost_bytes"] = double(largest);
    char label[96];
    std::snprintf(label, sizeof label, "%.1f KB for a %.2f s lap, %.1f KB at most", double(stored.size()) / 1024.0,
                  ghost->lap_steps * 0.02, double(largest) / 1024.0);
    state.SetLabel(label);
}
BENCHMARK(BM_GhostSize)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
