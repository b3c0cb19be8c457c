// Gates and laps with real bodies flying through real trigger volumes.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/collider.h"
#include "platform/rigid_body.h"
#include "race/Checkpoints.h"
#include "race/LapChecker.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::Vec3;

// Shared by lay_gates() and drive_past(), so a changed spacing changes the driving time with it.
constexpr float gate_spacing = 10.0f;

// A scene with gates and a car to fly through them. Call lay_gates(), launch(), then drive_past().
// The three pointers refer to components in the scene and stay null when the track is built
// without a lap checker.
struct Track {
    testing::HeadlessScene game;
    LapChecker* checker = nullptr;
    platform::TextLabel* label = nullptr;
    platform::TextLabel* label_p2 = nullptr;

    explicit Track(bool with_lap_checker = true) {
        if (with_lap_checker) {
            auto& holder = game.add_object("LapChecker");
            checker = &holder.add<LapChecker>();
            checker->TotalLaps = 3;
            label = &game.add_object("LapLabel").add<platform::TextLabel>();
            label_p2 = &game.add_object("LapLabelP2").add<platform::TextLabel>();
            checker->LapShower = label;
            checker->LapShowerP2 = label_p2;
        }
    }

    // Gates in a row along +x, one every 10 m, numbered as given: the order a car meets them.
    void lay_gates(const std::vector<int>& numbers) {
        for (std::size_t i = 0; i < numbers.size(); ++i) {
            auto& gate = game.add_object("Gate" + std::to_string(i));
            // Place and number are separate: {1, 2, 2} puts gates numbered 2 at both 20 m and 30
            // m, which stands in for a car going back through the same gate.
            gate.set_position(Vec3(gate_spacing * static_cast<float>(i + 1), 0.0f, 0.0f));
            // A trigger reports the car without stopping it, so one flight can pass the whole row.
            gate.add<platform::Collider>().set_box(Vec3(0.5f, 6.0f, 6.0f)).set_trigger(true);
            gate.add<Checkpoints>().CheckPointNumber = numbers[i];
        }
    }

    // A car that flies straight through every gate; `parts` colliders, each on its own tagged child,
    // one behind the other, so that each part enters each gate once.
    platform::RigidBody& launch(const std::string& tag, int parts = 1) {
        auto& car = game.add_object("Car", tag);
        for (int p = 0; p < parts; ++p) {
            auto& part = car.add_child("Part" + std::to_string(p), tag);
            // Parts trail at 0, -1.5 and so on, so they reach a gate one after another.
            part.set_local_position(Vec3(-1.5f * static_cast<float>(p), 0.0f, 0.0f));
            part.add<platform::Collider>().set_box(Vec3(1.0f));
        }
        auto& body = car.add<platform::RigidBody>();
        // With gravity the car would drop away from the row of gates before reaching the far ones.
        body.use_gravity = false;
        body.set_velocity(Vec3(20.0f, 0.0f, 0.0f));
        return body;
    }

    void drive_past(std::size_t gates) {
        // The 20 is the speed launch() gives and must change with it. For five gates this is 60 /
        // 20 + 0.2 = 3.2 seconds, or 64 m, well past the last gate at 50 m.
        game.run_seconds(gate_spacing * static_cast<float>(gates + 1) / 20.0f + 0.2f);
    }
};

struct Pass {
    const char* name;
    std::string tag;
    int parts;
    std::vector<int> gates;
    // The counts expected after the drive. Lap counters begin at 1, so a 1 here means no lap was
    // completed, and passes begin at 0.
    int passed, laps, passed_p2, laps_p2, laps_bot;
};

// Names the case in test listings rather than dumping its bytes.
void PrintTo(const Pass& pass, std::ostream* out) { *out << pass.name; }

class GatesInOrder : public ::testing::TestWithParam<Pass> {};

// Checks all five counters for every case, so a car that moved another's counter would fail too.
TEST_P(GatesInOrder, CountPassesAndLaps) {
    const Pass& c = GetParam();
    Track track;
    track.lay_gates(c.gates);
    track.launch(c.tag, c.parts);
    track.drive_past(c.gates.size());
    EXPECT_EQ(track.checker->CheckPointsPassed, c.passed);
    EXPECT_EQ(track.checker->laps, c.laps);
    EXPECT_EQ(track.checker->CheckPointsPassedP2, c.passed_p2);
    EXPECT_EQ(track.checker->lapsP2, c.laps_p2);
    EXPECT_EQ(track.checker->lapsBot, c.laps_bot);
}

// The rows fit one rule: a gate counts when its number is above the passes so far, and gate 5
// closes a lap only after four passes, then resets them. So 4, 4, 4, 4 makes four passes, the
// second 2 in 1, 2, 2 adds none, and a trailing collider finds the count already raised. The bot
// has no such rule: two lap gates entered by two parts take its counter from 1 to 5.
INSTANTIATE_TEST_SUITE_P(
    Rules, GatesInOrder,
    ::testing::Values(
        Pass{"FullLap", "player1", 1, {1, 2, 3, 4, 5}, 0, 2, 0, 1, 1},
        Pass{"LapGateAtTheStartCountsNothing", "player1", 1, {5}, 0, 1, 0, 1, 1},
        Pass{"SkippedGateLeavesTheLapShort", "player1", 1, {2, 3, 4, 5}, 3, 1, 0, 1, 1},
        Pass{"BackThroughAGateCountsNothing", "player1", 1, {1, 2, 2}, 2, 1, 0, 1, 1},
        Pass{"OneGateFourTimesIsFourPasses", "player1", 1, {4, 4, 4, 4, 5}, 0, 2, 0, 1, 1},
        Pass{"TwoCollidersCountOncePerGate", "player1", 2, {1, 2, 3, 4, 5, 1}, 1, 2, 0, 1, 1},
        Pass{"PlayerTwoHasItsOwnCounters", "player2", 1, {1, 2, 3, 4, 5, 1}, 0, 1, 1, 2, 1},
        Pass{"BotLapsOnEveryLapGateEntry", "bot", 2, {1, 5, 2, 5}, 0, 1, 0, 1, 5},
        Pass{"TagsAreCaseSensitive", "Player1", 1, {1, 2, 3, 4, 5}, 0, 1, 0, 1, 1},
        Pass{"UntaggedCountsNothing", "", 1, {1, 2, 3, 4, 5}, 0, 1, 0, 1, 1}),
    [](const auto& test) { return std::string(test.param.name); });

TEST(LapLabels, ReadCompletedLapsOfTotal) {
    Track track;
    track.lay_gates({1, 2, 3, 4, 5});
    // The labels are written in a frame tick, so one must run before the opening text can be read.
    track.game.run_frames(1);
    EXPECT_EQ(track.label->text, "Laps 0/3");
    EXPECT_EQ(track.label_p2->text, "Laps 0/3");
    track.launch("player1");
    track.drive_past(5);
    // The counter stands at 2 by now; the label shows one less, the laps completed.
    EXPECT_EQ(track.label->text, "Laps 1/3");
    EXPECT_EQ(track.label_p2->text, "Laps 0/3");
}

// A finished player can drive on (a two-player race runs until the other completes), and the lap
// counter with them; the label stops at the race's laps.
TEST(LapLabels, NeverReadMoreLapsThanTheRaceHas) {
    // The label is the counter less one, held at the total: 5 laps of 3 gives 4, shown as 3.
    struct Case { const char* what; int laps, total; const char* text; };
    const Case cases[] = {
        {"at the start",              1, 3, "Laps 0/3"},
        {"on the last lap",           3, 3, "Laps 2/3"},
        {"completed",                 4, 3, "Laps 3/3"},
        {"a lap driven past the end", 5, 3, "Laps 3/3"},
        {"far past the end",          9, 3, "Laps 3/3"},
        {"a one-lap race, completed", 2, 1, "Laps 1/1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Track track;
        track.checker->TotalLaps = c.total;
        // Set before the first frame and still expected afterwards, so starting the checker must
        // not reset its counters.
        track.checker->laps = c.laps;
        track.checker->lapsP2 = c.laps;
        track.game.run_frames(1);
        EXPECT_EQ(track.label->text, c.text);
        EXPECT_EQ(track.label_p2->text, c.text);
        EXPECT_EQ(track.checker->laps, c.laps);  // only the label stops: the counter is the finish's
    }
}

TEST(LapLabels, AMissingLabelLeavesTheOtherWritten) {
    Track track;
    // Only the checker's pointer is cleared. The label object is still in the scene, so its empty
    // text shows that nothing wrote to it.
    track.checker->LapShower = nullptr;
    track.checker->lapsP2 = 4;
    track.game.run_frames(1);
    EXPECT_EQ(track.label->text, "");
    EXPECT_EQ(track.label_p2->text, "Laps 3/3");
}

TEST(Gates, WithoutALapCheckerDoNothing) {
    Track track(false);
    track.lay_gates({1, 2, 3, 4, 5});
    auto& body = track.launch("player1");
    track.drive_past(5);
    EXPECT_GT(body.object().position().x, 50.0f);  // it flew through them all
    // The gates were driven through with this pointer null, so they have to cope without a
    // checker, not just start without one.
    EXPECT_EQ(track.game.scene().find("Gate0")->get<Checkpoints>()->LapChecker, nullptr);
}

TEST(Gates, FindTheLapCheckerByNameOverWhatTheSceneSet) {
    Track track;
    // The same component on an object of another name, so only the name can tell the two apart.
    LapChecker& stray = track.game.add_object("Stray").add<LapChecker>();
    track.lay_gates({1});
    track.game.scene().find("Gate0")->get<Checkpoints>()->LapChecker = &stray;
    // The gate looks up the checker as the scene runs, after the assignment above, and the one
    // found replaces the one set by hand.
    track.game.run_frames(1);
    EXPECT_EQ(track.game.scene().find("Gate0")->get<Checkpoints>()->LapChecker, track.checker);
}

TEST(TimeScale, ZeroStopsPhysicsAndTriggersButNotFrameTicks) {
    Track track;
    track.lay_gates({1});
    auto& body = track.launch("player1");
    // Frozen before the first frame, so the car has its speed but has not moved when the wait
    // begins.
    track.game.clock().set_time_scale(0.0f);
    // A change only a frame tick can bring to the label: if ticks stopped with physics, it would
    // not come to read 1/3.
    track.checker->laps = 2;
    track.game.run_seconds(2.0f);
    EXPECT_FLOAT_EQ(body.object().position().x, 0.0f);
    EXPECT_EQ(track.checker->CheckPointsPassed, 0);
    EXPECT_EQ(track.label->text, "Laps 1/3");  // frame ticks still ran
    track.game.clock().set_time_scale(1.0f);
    // At 20 m/s one second carries the car through the gate at 10 m, so the launch speed outlasted
    // the freeze.
    track.game.run_seconds(1.0f);
    EXPECT_EQ(track.checker->CheckPointsPassed, 1);
}

}  // namespace
}  // namespace splitrace::race
