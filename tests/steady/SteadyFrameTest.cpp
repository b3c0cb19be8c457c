// A race under way allocates nothing from one frame to the next: every list the engine, the
// physics and the components keep has grown to its size by then. Every heap allocation of the
// process goes through this binary's malloc, which counts while asked to (C++'s new, Bullet and
// SQLite all end there).
#include <gtest/gtest.h>

#include <atomic>
#include <cstddef>
#include <cstdlib>
#include <execinfo.h>
#include <memory>
#include <string>
#include <unistd.h>
#include <vector>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/settings_store.h"
#include "race/GhostPlayer.h"
#include "race/LapChecker.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace {

std::atomic<bool> counting{false};
std::atomic<long> allocations{0};
// SPLITRACE_TRACE_ALLOCATIONS=1 prints where each counted allocation came from.
bool trace = false;

void note_allocation() {
    if (!counting.load(std::memory_order_relaxed)) return;
    allocations.fetch_add(1, std::memory_order_relaxed);
    if (trace) {
        counting = false;  // backtrace may allocate on its first call
        void* frames[24];
        const int depth = backtrace(frames, 24);
        backtrace_symbols_fd(frames, depth, STDERR_FILENO);
        (void)!write(STDERR_FILENO, "--\n", 3);
        counting = true;
    }
}

}  // namespace

extern "C" {
void* __libc_malloc(std::size_t);
void* __libc_calloc(std::size_t, std::size_t);
void* __libc_realloc(void*, std::size_t);
void* __libc_memalign(std::size_t, std::size_t);

void* malloc(std::size_t size) {
    note_allocation();
    return __libc_malloc(size);
}
void* calloc(std::size_t count, std::size_t size) {
    note_allocation();
    return __libc_calloc(count, size);
}
void* realloc(void* pointer, std::size_t size) {
    note_allocation();
    return __libc_realloc(pointer, size);
}
void* memalign(std::size_t alignment, std::size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}
void* aligned_alloc(std::size_t alignment, std::size_t size) {
    note_allocation();
    return __libc_memalign(alignment, size);
}
int posix_memalign(void** out, std::size_t alignment, std::size_t size) {
    note_allocation();
    *out = __libc_memalign(alignment, size);
    return *out ? 0 : ENOMEM;
}
}

namespace splitrace::scenes {
namespace {

constexpr float frame_time = 0.02f;

struct Race {
    Race(const std::string& scene, const std::string& player_count, std::vector<std::string> seats)
        : engine(platform::open_memory_settings_store(), 1) {
        engine.log().set_echo(false);
        install_game(engine);
        engine.store().set_string(state::keys::PlayerCount, player_count);
        auto& pilot = engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
        engine.service<platform::SceneLoader>()->open(scene);
        pilot.set_seats(std::move(seats));
    }
    void run(float seconds) {
        for (float t = 0.0f; t < seconds; t += frame_time) engine.run_frame(frame_time);
    }
    platform::Engine engine;
};

long allocations_while(const std::function<void()>& work) {
    trace = std::getenv("SPLITRACE_TRACE_ALLOCATIONS") != nullptr;
    allocations = 0;
    counting = true;
    work();
    counting = false;
    return allocations.load();
}

// The first two laps grow every list to what the track and the other car ask of it; the last lap,
// counted to the result, then meets the same gates, barriers and bends again.
void expect_steady_last_lap(Race& race) {
    auto* laps = race.engine.scene()->find_component<race::LapChecker>();
    ASSERT_NE(laps, nullptr);
    const auto run_until_lap = [&](int lap) {  // of player 1
        for (int frame = 0; frame < 30000 && laps->laps < lap && race.engine.clock().time_scale() > 0.0f; ++frame)
            race.engine.run_frame(frame_time);
    };
    run_until_lap(3);
    ASSERT_EQ(laps->laps, 3) << "the second lap should end with the race running";
    // Every frame up to the one that decides the race: the result's panel, payment and advert are
    // not a steady frame, and that frame's count is left out.
    const auto decided = [&] { return laps->laps > 3 || laps->lapsBot > 3 || laps->lapsP2 > 3; };
    long steady = 0;
    for (int frame = 0; frame < 30000 && !decided(); ++frame) {
        const long counted = allocations_while([&] { race.engine.run_frame(frame_time); });
        if (!decided()) steady += counted;
    }
    EXPECT_TRUE(decided()) << "the last lap should end";
    EXPECT_EQ(steady, 0);
}

class SteadyFrame : public ::testing::TestWithParam<const char*> {};

TEST_P(SteadyFrame, ARaceUnderWayAllocatesNothing) {
    const bool two_players = std::string(GetParam()) == "Track1";
    Race race(GetParam(), two_players ? "2" : "1",
              two_players ? std::vector<std::string>{"player1", "player2"} : std::vector<std::string>{"player1"});
    expect_steady_last_lap(race);
}

// The race after one that stored its best lap: the ghost drives beside the player all the way.
TEST(SteadyFrameWithGhost, ARaceWithTheGhostOfTheLastAllocatesNothing) {
    Race race("Track1P1", "1", {"player1"});
    for (int frame = 0; frame < 30000 && race.engine.clock().time_scale() > 0.0f; ++frame) race.engine.run_frame(frame_time);
    race.engine.run_frame(frame_time);
    ASSERT_FALSE(race.engine.store().get_string("Ghost track1 1P").empty()) << "the first race should store a ghost";
    race.engine.clock().set_time_scale(1.0f);
    race.engine.service<platform::SceneLoader>()->open("Track1P1");
    race.engine.service<vehicles::Autopilot>()->set_seats({"player1"});
    race.engine.run_frame(frame_time);
    ASSERT_NE(race.engine.scene()->find_component<race::GhostPlayer>(), nullptr);
    expect_steady_last_lap(race);
}

INSTANTIATE_TEST_SUITE_P(Races, SteadyFrame, ::testing::Values("Track1P1", "Track1"));

TEST(SteadyFrameCounter, CountsWhatTheHeapGives) {
    EXPECT_EQ(allocations_while([] {
                  std::vector<int> numbers(100);
                  asm volatile("" : : "g"(numbers.data()) : "memory");  // kept, not folded away
              }),
              1);
}

}  // namespace
}  // namespace splitrace::scenes
