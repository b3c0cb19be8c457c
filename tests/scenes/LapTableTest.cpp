// Every lap scene raced to the end by the cars that have stranded players before: two motorbikes,
// two Sprigs (the game's own wheel controller), two Pebbles and two Gecko (front- and all-wheel
// drive on the vehicle controller), both seats on the autopilot, with and without a driving key
// held. Each car completes its three laps and never stands still for more than 10 s. One row per
// race goes to the output, "lap table: ..."; scripts/lap-table prints them as a table.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/component.h"
#include "platform/engine.h"
#include "platform/raw_input.h"
#include "platform/rigid_body.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "race/LapChecker.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"
#include "vehicles/car_catalogue.h"

namespace splitrace::scenes {
namespace {

constexpr float frame_time = 0.02f;
constexpr float longest_race = 600.0f;  // seconds
constexpr float longest_stop = 10.0f;   // seconds
constexpr float stopped_below = 1.0f;   // km/h

// One seat's car through a race.
struct Seat {
    platform::SceneObject* car = nullptr;
    float finished_at = -1.0f;  // seconds of race, -1 while racing
    float stopped_for = 0.0f;
    float longest_stop = 0.0f;
    int resets = 0;  // stood up or set back on the road: a turn of more than 30 degrees in a step
    platform::Quat last_rotation{1.0f, 0.0f, 0.0f, 0.0f};
};

struct Row {
    Seat seats[2];
    int count = 0;
};

// The controls appear when the countdown's 3.5 s are down to 0.5.
constexpr float start_time = 3.0f;

Row race(const std::string& scene, bool two_players, int car, bool key_held) {
    platform::Engine engine(platform::open_memory_settings_store(), 7);
    engine.log().set_echo(false);
    install_game(engine);
    engine.store().set_string(state::keys::PlayerCount, two_players ? "2" : "1");
    engine.store().set_int(state::keys::SelectedCar, car);
    engine.store().set_int(state::keys::SelectedCarP2, car);
    auto& pilot = engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
    engine.service<platform::SceneLoader>()->open(scene);
    if (two_players)
        pilot.set_seats({"player1", "player2"});
    else
        pilot.set_seats({"player1"});
    if (key_held) engine.raw_input().press_key(platform::Key::W);
    engine.run_frame(frame_time);
    // The race goes on past the first finisher (and past the bot), so that every car's laps count.
    if (platform::Component* finish = engine.scene()->find_component("FinishLine")) finish->set_enabled(false);
    const auto* laps = engine.scene()->find_component<race::LapChecker>();
    Row row;
    row.count = two_players ? 2 : 1;
    const char* tags[2] = {"player1", "player2"};
    for (int s = 0; s < row.count; ++s) {
        engine.scene()->for_each_object([&](platform::SceneObject& o) {
            if (!row.seats[s].car && o.tag() == tags[s] && o.active_in_hierarchy() && o.get<platform::RigidBody>())
                row.seats[s].car = &o;
        });
        if (row.seats[s].car) row.seats[s].last_rotation = row.seats[s].car->rotation();
    }
    for (float t = frame_time; t < longest_race; t += frame_time) {
        engine.run_frame(frame_time);
        bool racing = false;
        for (int s = 0; s < row.count; ++s) {
            Seat& seat = row.seats[s];
            if (!seat.car || seat.finished_at >= 0.0f) continue;
            const int lap = s == 0 ? laps->laps : laps->lapsP2;
            if (lap > laps->TotalLaps) {
                seat.finished_at = t;
                continue;
            }
            racing = true;
            const platform::Quat now = seat.car->rotation();
            if (glm::degrees(glm::angle(glm::normalize(now * glm::inverse(seat.last_rotation)))) > 30.0f) ++seat.resets;
            seat.last_rotation = now;
            const platform::Vec3 v = seat.car->get<platform::RigidBody>()->velocity();
            if (t > start_time && std::hypot(v.x, v.z) * 3.6f < stopped_below)
                seat.stopped_for += frame_time;
            else
                seat.stopped_for = 0.0f;
            seat.longest_stop = std::max(seat.longest_stop, seat.stopped_for);
        }
        if (!racing) break;
    }
    return row;
}

struct LapScene {
    const char* scene;
    bool two_players;
};

class LapTable : public ::testing::TestWithParam<LapScene> {};

TEST_P(LapTable, EveryCarFinishesItsLapsWithoutStandingStill) {
    const LapScene& lap_scene = GetParam();
    for (const int car : {23, 1, 0, 3}) {  // the motorbike, Sprig, Pebble, Gecko
        for (const bool key_held : {false, true}) {
            const std::string what = std::string(lap_scene.scene) + " | " + car_spec(car).name + " | " + (key_held ? "W held" : "no key");
            SCOPED_TRACE(what);
            const Row row = race(lap_scene.scene, lap_scene.two_players, car, key_held);
            std::string line = "lap table: " + what;
            for (int s = 0; s < row.count; ++s) {
                const Seat& seat = row.seats[s];
                char cell[96];
                std::snprintf(cell, sizeof cell, " | %.1f | %d | %.1f", seat.finished_at, seat.resets, seat.longest_stop);
                line += cell;
                ASSERT_NE(seat.car, nullptr);
                EXPECT_GE(seat.finished_at, 0.0f) << "seat " << s + 1 << " never finished";
                EXPECT_LE(seat.longest_stop, longest_stop) << "seat " << s + 1 << " stood still";
            }
            std::printf("%s\n", line.c_str());
            std::fflush(stdout);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Scenes, LapTable,
    ::testing::Values(LapScene{"Track1", true}, LapScene{"Track2", true}, LapScene{"Track3", true},
                      LapScene{"Track4", true}, LapScene{"Drift Track", true}, LapScene{"Sprint Track", true},
                      LapScene{"Track7", true}, LapScene{"Track8", true}, LapScene{"Track9", true},
                      LapScene{"Track10", true}, LapScene{"Track1P1", false}, LapScene{"Track2P1", false},
                      LapScene{"Track3P1", false}, LapScene{"Track4P1", false}),
    [](const ::testing::TestParamInfo<LapScene>& test) {
        std::string name = test.param.scene;
        std::erase(name, ' ');
        return name;
    });

}  // namespace
}  // namespace splitrace::scenes
