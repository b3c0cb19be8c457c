// Whole seeded races pinned to one number: a hash of every body's pose and velocity and of the lap
// counters at the result. Speed work must leave it as it is; a change to the physics, the cars or
// the bot that moves it is a change of the game, and the new value goes in with a commit that says
// why. Everything runs in memory with a fixed frame time, so runs and parallel runs agree.
#include <gtest/gtest.h>

#include <bit>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <ostream>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/render_service.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "race/LapChecker.h"
#include "platform/wheel_collider.h"
#include "scenes/car_factory.h"
#include "scenes/game_boot.h"
#include "scenes/proving_ground.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

// FNV-1a over the values in the order they are fed.
struct Hash {
    std::uint64_t value = 14695981039346656037ull;
    void add(std::uint64_t word) {
        for (int i = 0; i < 8; ++i) {
            value ^= (word >> (8 * i)) & 0xffu;
            value *= 1099511628211ull;
        }
    }
    void add(float f) { add(static_cast<std::uint64_t>(std::bit_cast<std::uint32_t>(f))); }
    void add(platform::Vec3 v) { add(v.x), add(v.y), add(v.z); }
    void add(platform::Quat q) { add(q.x), add(q.y), add(q.z), add(q.w); }
    void add(int i) { add(static_cast<std::uint64_t>(static_cast<std::uint32_t>(i))); }
};

struct Finish {
    long frames = 0;
    int bodies = 0;
    std::uint64_t hash = 0;
};

// Opens `scene_name` with the player seats on the autopilot and runs until the result freezes the
// game (ten minutes of racing at most). `presenting` false: as a headless run of the game, without
// what only a picture shows.
Finish race(const std::string& scene_name, const std::string& player_count, std::vector<std::string> seats,
            bool presenting = true) {
    platform::Engine engine(platform::open_memory_settings_store(), 7);
    engine.log().set_echo(false);
    install_game(engine);
    platform::render_service(engine).present_unseen = presenting;
    engine.store().set_string(state::keys::PlayerCount, player_count);
    auto& pilot = engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
    engine.service<platform::SceneLoader>()->open(scene_name);
    pilot.set_seats(std::move(seats));
    Finish f;
    while (engine.clock().time_scale() > 0.0f && f.frames < 30000) {
        engine.run_frame(0.02f);
        ++f.frames;
    }
    Hash h;
    h.add(static_cast<std::uint64_t>(f.frames));
    engine.scene()->for_each_object([&](platform::SceneObject& o) {
        const auto* body = o.get<platform::RigidBody>();
        if (!body) return;
        ++f.bodies;
        h.add(o.position());
        h.add(o.rotation());
        h.add(body->velocity());
        h.add(body->angular_velocity());
    });
    const auto* laps = engine.scene()->find_component<race::LapChecker>();
    if (laps) {
        for (int counter : {laps->CheckPointsPassed, laps->CheckPointsPassedP2, laps->CheckPoint, laps->CheckPointP2,
                            laps->laps, laps->lapsP2, laps->lapsBot, int(laps->Player1Won), int(laps->Player2Won)})
            h.add(counter);
    }
    h.add(engine.store().get_int(state::keys::Coins));
    f.hash = h.value;
    return f;
}

// A pack of 24 cars (the two seats on the autopilot, 22 bots) for 30 s on the proving ground's
// test loop, from a grid four abreast: cars bump, push and stand on each other, which two-car races
// on the game's tracks seldom do. The hash takes every body and every wheel's spin.
Finish pack_race(bool presenting = true) {
    platform::Engine engine(platform::open_memory_settings_store(), 7);
    engine.log().set_echo(false);
    platform::render_service(engine).present_unseen = presenting;
    auto scene = engine.make_scene("Test loop");
    const TestLoop loop = add_test_loop(*scene);
    for (int i = 0; i < 24; ++i) {
        const platform::Vec3 at = loop.start_position + platform::Vec3(-6.0f + 4.0f * static_cast<float>(i % 4), 0.0f,
                                                                        -8.0f * static_cast<float>(i / 4));
        if (i < 2) {
            add_player_car(*scene, car_spec(i), i == 0 ? Seat::Player1 : Seat::Player2, at, loop.start_rotation);
        } else {
            BotTuning tuning;
            tuning.car_index = i % car_count;
            add_bot_car(*scene, loop.waypoints, at, loop.start_rotation, tuning).set_name("Bot " + std::to_string(i));
        }
    }
    engine.open_scene(std::move(scene));
    engine.add_service(std::make_unique<vehicles::Autopilot>(engine)).set_seats({"player1", "player2"});
    Finish f;
    for (; f.frames < 1500; ++f.frames) engine.run_frame(0.02f);
    Hash h;
    engine.scene()->for_each_object([&](platform::SceneObject& o) {
        if (const auto* body = o.get<platform::RigidBody>()) {
            ++f.bodies;
            h.add(o.position());
            h.add(o.rotation());
            h.add(body->velocity());
            h.add(body->angular_velocity());
        }
        if (const auto* wheel = o.get<platform::WheelCollider>()) h.add(wheel->angular_velocity());
    });
    f.hash = h.value;
    return f;
}

std::string hex(std::uint64_t v) {
    char text[19];
    std::snprintf(text, sizeof text, "0x%016llx", static_cast<unsigned long long>(v));
    return text;
}

struct Pinned {
    const char* name;
    const char* scene;
    const char* player_count;
    std::vector<std::string> seats;
    long frames;
    std::uint64_t hash;
};

// What a failure and the test list print in place of the value's bytes.
void PrintTo(const Pinned& p, std::ostream* out) {
    *out << p.scene << " with " << p.player_count << (std::string(p.player_count) == "1" ? " player" : " players")
         << ", " << p.frames << " frames to " << hex(p.hash);
}

class PinnedRace : public ::testing::TestWithParam<Pinned> {};

TEST_P(PinnedRace, EndsInThePinnedState) {
    const Pinned& pinned = GetParam();
    const Finish f = race(pinned.scene, pinned.player_count, pinned.seats);
    ASSERT_LT(f.frames, 30000) << "no result in ten minutes";
    EXPECT_GT(f.bodies, 2);
    EXPECT_EQ(f.frames, pinned.frames);
    EXPECT_EQ(hex(f.hash), hex(pinned.hash)) << "the race ends in another state: if the change of physics, cars or "
                                                "bot is meant, pin the new value and say why in the commit";
}

// Wheel models, squat and lean are only shown: a race without them ends in the same state.
TEST_P(PinnedRace, EndsInThePinnedStateWithoutPresentation) {
    const Pinned& pinned = GetParam();
    const Finish f = race(pinned.scene, pinned.player_count, pinned.seats, false);
    EXPECT_EQ(f.frames, pinned.frames);
    EXPECT_EQ(hex(f.hash), hex(pinned.hash));
}

INSTANTIATE_TEST_SUITE_P(
    Races, PinnedRace,
    ::testing::Values(Pinned{"OnePlayerTrack1", "Track1P1", "1", {"player1"}, 4617, 0x4c3a0894945b90d3},
                      Pinned{"TwoPlayersTrack1", "Track1", "2", {"player1", "player2"}, 4485, 0x7f3cf829892850ac}),
    [](const ::testing::TestParamInfo<Pinned>& test) { return std::string(test.param.name); });

TEST(PinnedRace, APackOfCarsEndsInThePinnedState) {
    for (const bool presenting : {true, false}) {
        const Finish f = pack_race(presenting);
        EXPECT_EQ(f.bodies, 24);
        EXPECT_EQ(hex(f.hash), hex(0xe656b1d3641de4b8)) << "the pack ends in another state: if the change of physics, cars or bot is "
                                        "meant, pin the new value and say why in the commit"
                                            << (presenting ? "" : " (without presentation)");
    }
}

}  // namespace
}  // namespace splitrace::scenes
