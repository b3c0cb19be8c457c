// Wheeled cars on the proving ground's test loop (a flat triangle-mesh track with a hairpin): the
// cost of one physics step with 2 and with 24 cars driving, and how many times faster than real
// time a race of 2 or 24 cars runs headless (game seconds per wall second, frames of 0.02 s).
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "platform/engine.h"
#include "platform/physics_world.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "scenes/car_factory.h"
#include "scenes/proving_ground.h"
#include "vehicles/autopilot.h"
#include "vehicles/car_catalogue.h"

namespace {

using namespace splitrace;

constexpr float frame_time = 0.02f;  // s, one physics step per frame

// Two player seats on the autopilot, the rest bots, on a grid of four columns up the start straight.
struct Race {
    explicit Race(int cars) : engine(platform::open_memory_settings_store(), 1) {
        engine.log().set_echo(false);
        auto scene = engine.make_scene("Test loop");
        const scenes::TestLoop loop = scenes::add_test_loop(*scene);
        for (int i = 0; i < cars; ++i) {
            const platform::Vec3 at = loop.start_position + platform::Vec3(-6.0f + 4.0f * static_cast<float>(i % 4), 0.0f,
                                                                            -8.0f * static_cast<float>(i / 4));
            const int index = i % car_count;
            if (i < 2) {
                scenes::add_player_car(*scene, car_spec(index), i == 0 ? scenes::Seat::Player1 : scenes::Seat::Player2, at,
                                       loop.start_rotation);
            } else {
                scenes::BotTuning tuning;
                tuning.car_index = index;
                scenes::add_bot_car(*scene, loop.waypoints, at, loop.start_rotation, tuning).set_name("Bot " + std::to_string(i));
            }
        }
        engine.open_scene(std::move(scene));
        engine.add_service(std::make_unique<vehicles::Autopilot>(engine)).set_seats({"player1", "player2"});
    }
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += frame_time) engine.run_frame(frame_time);
    }
    platform::Engine engine;
};

// One physics step of cars already at speed: physics ticks, the Bullet step with every wheel's
// ground ray and tyre, and the step's trigger events. Only that step is timed; a whole frame runs
// between two timed steps, untimed, so the autopilot keeps steering the cars round the track
// (steps alone, with the axes frozen, would soon leave them piled on a barrier).
void physics_steps(benchmark::State& state, platform::PhysicsWorld::RayShortcuts shortcuts) {
    Race race(static_cast<int>(state.range(0)));
    race.run(10.0f);
    platform::Scene& scene = *race.engine.scene();
    scene.physics().set_ray_shortcuts(shortcuts);
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        scene.run_physics_step();
        state.SetIterationTime(std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count());
        race.engine.run_frame(frame_time);
    }
    state.SetLabel(std::to_string(state.range(0)) + " cars");
}
void BM_PhysicsStep(benchmark::State& state) { physics_steps(state, {}); }
BENCHMARK(BM_PhysicsStep)->Arg(2)->Arg(24)->UseManualTime()->Unit(benchmark::kMicrosecond);
// The same with every wheel's ray walking Bullet's trees whole, as before the shortcuts: the same
// hits, for comparison.
void BM_PhysicsStepWithoutRayShortcuts(benchmark::State& state) { physics_steps(state, {false, false}); }
BENCHMARK(BM_PhysicsStepWithoutRayShortcuts)->Arg(2)->Arg(24)->UseManualTime()->Unit(benchmark::kMicrosecond);

// A minute of racing, whole frames: input and the autopilot, the physics step, frame ticks.
void BM_RaceMinute(benchmark::State& state) {
    constexpr float minute = 60.0f;
    double game_seconds = 0.0;
    for (auto _ : state) {
        state.PauseTiming();
        Race race(static_cast<int>(state.range(0)));
        state.ResumeTiming();
        race.run(minute);
        game_seconds += minute;
    }
    state.counters["game_s_per_wall_s"] = benchmark::Counter(game_seconds, benchmark::Counter::kIsRate);
    state.SetLabel(std::to_string(state.range(0)) + " cars");
}
BENCHMARK(BM_RaceMinute)->Arg(2)->Arg(24)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
