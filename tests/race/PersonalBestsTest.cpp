// Personal bests and the stored ghost: kept per track and seat mode, replaced only by faster laps
// (a ghost that cannot be read also by a slower one), written only while the game stands.
#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/clock.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "race/GhostRecorder.h"
#include "race/LapChecker.h"
#include "race/LapTimer.h"
#include "race/PersonalBests.h"
#include "race/RaceRecords.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

constexpr float one_step = platform::Clock::physics_step;

TEST(PersonalBests, OnlyAFasterLapReplacesTheBestOfItsTrackAndMode) {
    auto store = platform::open_memory_settings_store();
    struct Offer { const char* track; SeatMode mode; int steps; bool stored; };
    const Offer offers[] = {
        {"track1", SeatMode::OnePlayer, 2000, true},    // the first best
        {"track1", SeatMode::OnePlayer, 2100, false},   // slower
        {"track1", SeatMode::OnePlayer, 2000, false},   // as fast is no better
        {"track1", SeatMode::OnePlayer, 1990, true},
        {"track1", SeatMode::TwoPlayers, 2500, true},   // the other mode keeps its own
        {"track2", SeatMode::OnePlayer, 3000, true},    // and so does another track
        {"track1", SeatMode::OnePlayer, 0, false},      // no lap at all
        {"track1", SeatMode::OnePlayer, -5, false},
    };
    for (const Offer& o : offers) {
        SCOPED_TRACE(std::string(o.track) + " " + std::to_string(o.steps));
        PersonalBests bests(*store, o.track, o.mode);
        EXPECT_EQ(bests.offer_lap(o.steps), o.stored);
    }
    EXPECT_EQ(PersonalBests(*store, "track1", SeatMode::OnePlayer).best_lap(), 1990);
    EXPECT_EQ(PersonalBests(*store, "track1", SeatMode::TwoPlayers).best_lap(), 2500);
    EXPECT_EQ(PersonalBests(*store, "track2", SeatMode::OnePlayer).best_lap(), 3000);
    EXPECT_EQ(PersonalBests(*store, "track3", SeatMode::OnePlayer).best_lap(), std::nullopt);
    EXPECT_EQ(store->get_int("BestLap track1 1P"), 1990);
    EXPECT_EQ(store->get_int("BestLap track1 2P"), 2500);
    // A value that is no lap (written by hand) counts as none, and the next lap replaces it.
    store->set_int("BestLap track4 1P", -7);
    PersonalBests odd(*store, "track4", SeatMode::OnePlayer);
    EXPECT_EQ(odd.best_lap(), std::nullopt);
    EXPECT_TRUE(odd.offer_lap(4000));
}

// A one-player race of a bare car moved by hand along +x, one metre a step: the laps are counted
// by hand, as the lap gate would.
struct Race {
    testing::HeadlessScene game;
    LapChecker& checker = game.add_object("LapChecker").add<LapChecker>();
    LapTimer& timer = checker.object().add<LapTimer>();
    GhostRecorder& recorder = checker.object().add<GhostRecorder>();
    RaceRecords& records = checker.object().add<RaceRecords>();
    platform::SceneObject& car = game.add_object("Car", "player1");
    platform::TextLabel& line = game.add_object("Line").add<platform::TextLabel>();
    platform::TextLabel& best = game.add_object("Best").add<platform::TextLabel>();
    float x = 0.0f;

    explicit Race(std::unique_ptr<platform::SettingsStore>* carried = nullptr) {
        if (carried && *carried) {
            // The same store as the last race.
            for (const char* key : {"BestLap track1 1P", "BestRace track1 1P"})
                if ((*carried)->has_key(key)) game.store().set_int(key, (*carried)->get_int(key));
            if ((*carried)->has_key("Ghost track1 1P"))
                game.store().set_string("Ghost track1 1P", (*carried)->get_string("Ghost track1 1P"));
        }
        checker.TotalLaps = 2;
        recorder.Timer = &timer;
        recorder.Player1Car = &car;
        records.Timer = &timer;
        records.Recorder = &recorder;
        records.Track = "track1";
        records.FirstLines = {&line};
        records.NewBestLines = {&best};
    }
    void drive(int steps) {
        for (int i = 0; i < steps; ++i) {
            game.run_frames(1, one_step);
            car.set_position(platform::Vec3(x += 1.0f, 0.0f, 0.0f));
        }
    }
    void lap(int steps) {
        drive(steps);
        ++checker.laps;
    }
    std::optional<GhostLap> ghost() { return GhostLap::decode(game.store().get_string("Ghost track1 1P"), "Ghost track1 1P"); }
};

TEST(RaceRecords, WritesBestsAndTheGhostOnlyWhileTheGameStands) {
    Race race;
    race.lap(300);
    race.lap(250);
    race.drive(3);
    EXPECT_FALSE(race.game.store().has_key("BestLap track1 1P")) << "written mid-race";
    race.game.clock().set_time_scale(0.0f);  // the result
    race.game.run_frames(1);
    EXPECT_EQ(race.game.store().get_int("BestLap track1 1P"), 250);
    EXPECT_EQ(race.game.store().get_int("BestRace track1 1P"), 550);
    const auto ghost = race.ghost();
    ASSERT_TRUE(ghost);
    EXPECT_EQ(ghost->lap_steps, 250);
    // The second lap ran from x = 300 to 550.
    EXPECT_NEAR(ghost->at_step(0.0f).position.x, 300.0f, 0.01f);
    EXPECT_NEAR(ghost->at_step(125.0f).position.x, 425.0f, 0.01f);
    EXPECT_EQ(race.line.text, "You 0:06.00* 0:05.00* = 0:11.00*");
    EXPECT_EQ(race.best.text, "New best lap 0:05.00!  Race 0:11.00!");
}

TEST(RaceRecords, TheLinesSayWhoseBestItIsAndWhenALapWasNeverCompleted) {
    {
        Race race;
        race.drive(100);
        race.game.clock().set_time_scale(0.0f);
        race.game.run_frames(1);
        EXPECT_EQ(race.line.text, "You: no lap completed");
        EXPECT_EQ(race.best.text, "");
    }
    // Two players: player 2's lap is the faster and the bests are shared, so the line names them.
    Race race;
    platform::TextLabel& second = race.game.add_object("Second").add<platform::TextLabel>();
    race.checker.OnePlayerMode = false;
    race.records.Mode = SeatMode::TwoPlayers;
    race.records.SecondLines = {&second};
    race.drive(300);
    ++race.checker.lapsP2;
    race.drive(200);
    ++race.checker.laps;
    race.drive(3);
    race.game.clock().set_time_scale(0.0f);
    race.game.run_frames(1);
    EXPECT_EQ(race.line.text, "P1 0:10.00") << "no star: player 2 had the best lap when this one ended";
    EXPECT_EQ(second.text, "P2 0:06.00*");
    EXPECT_EQ(race.best.text, "P2 new best lap 0:06.00!");
    // Player 2 is home first, player 1 after: only the race over first was a best when it ended.
    race.checker.TotalLaps = 2;
    race.game.clock().set_time_scale(1.0f);
    race.drive(100);
    ++race.checker.lapsP2;  // player 2 home at 603 steps
    race.drive(400);
    ++race.checker.laps;  // player 1 at 1003
    race.drive(3);
    race.game.clock().set_time_scale(0.0f);
    race.game.run_frames(1);
    EXPECT_EQ(race.line.text, "P1 0:10.00 0:10.06 = 0:20.06");
    EXPECT_EQ(second.text, "P2 0:06.00* 0:06.06 = 0:12.06*");
    EXPECT_EQ(race.best.text, "P2 new best lap 0:06.00!  P2 race 0:12.06!");
}

TEST(RaceRecords, TheGhostGivesWayToAFasterLapOrWhenItCannotBeRead) {
    std::unique_ptr<platform::SettingsStore> kept = platform::open_memory_settings_store();
    const auto run = [&](int first, int second, const char* damage) {
        Race race(&kept);
        if (damage) race.game.store().set_string("Ghost track1 1P", damage);
        race.lap(first);
        race.lap(second);
        race.game.clock().set_time_scale(0.0f);
        race.game.run_frames(1);
        const auto ghost = race.ghost();
        kept = platform::open_memory_settings_store();
        kept->set_int("BestLap track1 1P", race.game.store().get_int("BestLap track1 1P"));
        kept->set_int("BestRace track1 1P", race.game.store().get_int("BestRace track1 1P"));
        kept->set_string("Ghost track1 1P", race.game.store().get_string("Ghost track1 1P"));
        return std::pair{ghost ? ghost->lap_steps : 0, race.best.text};
    };
    EXPECT_EQ(run(300, 280, nullptr), std::pair(280, std::string("New best lap 0:05.60!  Race 0:11.60!")));
    EXPECT_EQ(run(320, 310, nullptr), std::pair(280, std::string()));  // slower: all kept
    EXPECT_EQ(run(330, 260, nullptr), std::pair(260, std::string("New best lap 0:05.20!")));
    // A damaged ghost is replaced by this race's best lap, though the best lap stands.
    EXPECT_EQ(run(340, 350, "SRGH-not-really"), std::pair(340, std::string()));
    EXPECT_EQ(kept->get_int("BestLap track1 1P"), 260);
}

}  // namespace
}  // namespace splitrace::race
