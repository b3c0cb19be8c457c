// The finish: who wins, what a win pays, the one advert request and the freeze, in a race scene with
// the real lap counters, the real race-end placement over the simulated ad network, and the real
// scene loader for the result panel's buttons.
#include <gtest/gtest.h>

#include <limits>

#include "ads/VideoAd.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "race/FinishLine.h"
#include "race/FinishPanel.h"
#include "race/LapChecker.h"
#include "race/race_game.h"
#include "state/progress_keys.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;

// The log text that count_log() counts. Tests compare the count with 0 or 1, so an advert that
// opens twice fails as surely as one that stays away.
const char* const opened = "HandleAdOpened event received";

// The race scene: counters, the placement, the finish with its two panels, each player's controls.
void build_race(platform::Scene& scene, bool one_player, bool with_counters = true, bool with_ad = true) {
    // Both panels start hidden, so a panel found active later was shown by the finish.
    SceneObject& p1won = scene.add_object("P1Won");
    SceneObject& p2won = scene.add_object("P2Won");
    p1won.set_active(false);
    p2won.set_active(false);
    // The buttons' component is on the first panel alone, so the tests that press one reach it
    // through P1Won.
    p1won.add<FinishPanel>();
    // Leaving out the counters leaves out both control objects as well. Race::counters()
    // dereferences what it finds, so it cannot be used on such a scene.
    if (with_counters) {
        auto& counters = scene.add_object("LapChecker").add<LapChecker>();
        // Lap counters begin at 1, so a race of 3 laps is complete when a counter reaches 4. That
        // is why the tests below write 4 to finish a race.
        counters.TotalLaps = 3;
        counters.OnePlayerMode = one_player;
        counters.Player1ControlsUI = &scene.add_object("Controls1");
        counters.Player2ControlsUI = &scene.add_object("Controls2");
    }
    if (with_ad) scene.add_object("VideoAd").add<ads::VideoAd>();
    // The finish is handed its two panels and nothing else: neither the counters nor the advert
    // placement is wired to it here.
    auto& finish = scene.add_object("Finish").add<FinishLine>();
    finish.p1won = &p1won;
    finish.p2won = &p2won;
}

struct Race : testing::RaceGame {
    // The builder keeps its own copy of one_player, so it does not depend on the constructor's
    // parameter still being there when it is run.
    explicit Race(bool one_player, platform::AdNetworkSettings network = quick_fill())
        : RaceGame([one_player](platform::Scene& s) { build_race(s, one_player); }, std::move(network)) {
        // A start of 100 lets a win show as 110. Tests that use RaceGame directly skip this line
        // and count from zero.
        game.store().set_int(state::keys::Coins, 100);
        // A test may set a lap counter only after these frames: the advert is asked for once, at
        // the result, so it has to be loaded by then. With a slower network than quick_fill() ten
        // frames may not be enough, and one test below relies on that.
        game.run_frames(10);  // started, and the interstitial loaded
    }
    // Looks the object up at each call, so after a restart the same call reaches the new race's
    // counters. Do not hold the reference across a scene change.
    LapChecker& counters() { return *find("LapChecker").get<LapChecker>(); }
    bool shown(const char* name) { return find(name).active_self(); }
    int coins() { return game.store().get_int(state::keys::Coins); }
    float time_scale() { return game.clock().time_scale(); }
};

// Writes the counters directly instead of driving laps, then checks the outcome after one frame,
// after two more, and after a further hundred.
TEST(FinishLine, DecidesTheRaceFromTheLapCounters) {
    struct Case {
        const char* what;
        bool one_player;
        int laps, laps_p2, laps_bot;
        const char* panel;  // null: no result yet
        int coins_paid;
        bool p1_controls, p2_controls;
    };
    // With one player the bot's counter decides against the player and both controls stay on. With
    // two, a single finisher only loses their own controls: no panel, no coins, no freeze. When
    // both reach 4 in the same tick player 1 takes the win, and only Controls1 goes off.
    const Case cases[] = {
        {"one player, the player completes first", true, 4, 1, 3, "P1Won", 10, true, true},
        {"one player, the bot completes first", true, 3, 1, 4, "P2Won", 0, true, true},
        {"one player, three laps are not yet four", true, 3, 1, 3, nullptr, 0, true, true},
        {"two players, player 1 completes first", false, 4, 3, 1, nullptr, 0, false, true},
        {"two players, player 2 completes first", false, 2, 4, 1, nullptr, 0, true, false},
        {"two players, both seen completing in one tick", false, 4, 4, 1, "P1Won", 10, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Race race(c.one_player);
        race.counters().laps = c.laps;
        race.counters().lapsP2 = c.laps_p2;
        race.counters().lapsBot = c.laps_bot;
        // One frame has to bring the whole outcome: panel, coins, freeze and controls are all
        // checked before another runs.
        race.game.run_frames(1);
        // The null test comes first because building a std::string from a null pointer is
        // undefined.
        EXPECT_EQ(race.shown("P1Won"), c.panel && std::string(c.panel) == "P1Won");
        EXPECT_EQ(race.shown("P2Won"), c.panel && std::string(c.panel) == "P2Won");
        EXPECT_EQ(race.coins(), 100 + c.coins_paid);
        EXPECT_EQ(race.time_scale(), c.panel ? 0.0f : 1.0f);
        EXPECT_EQ(race.find("Controls1").active_self(), c.p1_controls);
        EXPECT_EQ(race.find("Controls2").active_self(), c.p2_controls);
        race.game.run_frames(2);
        EXPECT_EQ(race.count_log(opened), 0) << "the result stands a while first";
        // The time scale is 0 all through this wait when there is a result, and the advert still
        // opens, so its delay cannot be counted in scaled time.
        race.game.run_frames(100);
        EXPECT_EQ(race.count_log(opened), c.panel ? 1 : 0) << "the interstitial shows with a result only";
    }
}

TEST(FinishLine, TwoPlayerRaceEndsWhenTheSecondCompletesAndNamesTheFirst) {
    for (bool player1_first : {true, false}) {
        SCOPED_TRACE(player1_first ? "player 1 first" : "player 2 first");
        Race race(false);
        (player1_first ? race.counters().laps : race.counters().lapsP2) = 4;
        race.game.run_seconds(1.0f);
        // The flags must record the order now, because later both counters read 4 and no longer
        // tell who came first. The table above gives such a tie to player 1, yet here player 2
        // wins if first to complete.
        EXPECT_EQ(race.counters().Player1Won, player1_first);
        EXPECT_EQ(race.counters().Player2Won, !player1_first);
        EXPECT_EQ(race.time_scale(), 1.0f) << "the other player drives on";
        EXPECT_EQ(race.coins(), 100);

        (player1_first ? race.counters().lapsP2 : race.counters().laps) = 4;
        race.game.run_frames(1);
        EXPECT_EQ(race.shown("P1Won"), player1_first);
        EXPECT_EQ(race.shown("P2Won"), !player1_first);
        // The ten coins come when the race ends, not when the first player completes, and are the
        // same whichever player won.
        EXPECT_EQ(race.coins(), 110);
        EXPECT_EQ(race.time_scale(), 0.0f);
    }
}

TEST(FinishLine, AResultPaysOnceAsksForOneAdvertAndStaysFrozen) {
    Race race(true);
    race.counters().laps = 4;
    race.game.run_frames(1);
    for (int i = 0; i < 5; ++i) {
        // Each turn undoes the freeze, and the next frame must put it back. The finish therefore
        // keeps acting on a result already given, which is what makes paying only once worth
        // checking.
        race.game.clock().set_time_scale(1.0f);  // a resume from elsewhere lasts one frame
        race.game.run_frames(1);
        EXPECT_EQ(race.time_scale(), 0.0f);
    }
    race.game.run_seconds(10.0f);  // long enough for the advert to play and close
    EXPECT_EQ(race.coins(), 110);
    EXPECT_EQ(race.count_log(opened), 1);
    EXPECT_EQ(race.count_log("HandleAdClosed event received"), 1);
    // The stored word tells the outcomes apart: "Not Show" once the advert has played here, "Idle"
    // in the later test where none opened.
    EXPECT_EQ(race.game.store().get_string(state::keys::Ad), "Not Show");
    EXPECT_TRUE(race.shown("P1Won"));
}

TEST(FinishLine, AWinNeverWrapsAFullBalanceRoundToANegativeOne) {
    Race race(true);
    // Five below the largest int, so adding ten would overflow. The expected balance is exactly
    // this one: the win is shown, but the coins are neither wrapped nor topped up to the maximum.
    const int full = std::numeric_limits<int>::max() - 5;
    race.game.store().set_int(state::keys::Coins, full);
    race.counters().laps = 4;
    race.game.run_frames(3);
    EXPECT_TRUE(race.shown("P1Won"));
    EXPECT_EQ(race.coins(), full);
}

TEST(FinishLine, AnAdvertThatLoadsOnlyAfterTheResultIsNotShown) {
    platform::AdNetworkSettings slow = testing::RaceGame::quick_fill();
    // Three seconds is far longer than the ten frames Race runs first, so the result comes while
    // the advert is still loading.
    slow.load_seconds = 3.0;
    Race race(true, slow);
    race.counters().lapsBot = 4;
    // Six seconds cover the load with time to spare, so a count of zero below means the loaded
    // advert was held back, not that it was late.
    race.game.run_seconds(6.0f);
    EXPECT_TRUE(race.shown("P2Won"));
    EXPECT_EQ(race.count_log("HandleAdLoaded event received"), 1);
    EXPECT_EQ(race.count_log(opened), 0) << "asked once, at the result, when nothing was loaded";
    EXPECT_EQ(race.game.store().get_string(state::keys::Ad), "Idle");
}

TEST(FinishLine, MissingSceneContentLeavesWhatItCan) {
    {
        SCOPED_TRACE("no counters: nothing happens");
        // Uses RaceGame itself, since Race always builds the counters and the placement.
        testing::RaceGame race([](platform::Scene& s) { build_race(s, true, false); });
        race.game.run_frames(5);
        EXPECT_FALSE(race.find("P1Won").active_self());
        EXPECT_FALSE(race.find("P2Won").active_self());
        EXPECT_EQ(race.game.clock().time_scale(), 1.0f);
    }
    {
        SCOPED_TRACE("no advert placement: the result still stands");
        testing::RaceGame race([](platform::Scene& s) { build_race(s, true, true, false); });
        // Lets the scene start before the counter is changed, as Race does with its ten frames.
        race.game.run_frames(1);
        race.find("LapChecker").get<LapChecker>()->laps = 4;
        race.game.run_frames(1);
        EXPECT_TRUE(race.find("P1Won").active_self());
        // Ten, not 110: no starting balance was stored here.
        EXPECT_EQ(race.game.store().get_int(state::keys::Coins), 10);
        EXPECT_EQ(race.game.clock().time_scale(), 0.0f);
    }
}

TEST(FinishPanel, RaceAgainStartsAFreshRaceThatPaysAgain) {
    Race race(true);
    race.counters().laps = 4;
    race.game.run_frames(1);
    // Kept only so that its address can be compared; nothing is read through it after the restart.
    const platform::Scene* finished = &race.scene();
    race.find("P1Won").get<FinishPanel>()->RestartTheScene();
    // The load is asked for by the button and has happened once this frame has run, so the new
    // scene is looked at only after it.
    race.game.run_frames(1);
    EXPECT_NE(&race.scene(), finished);
    EXPECT_EQ(race.scene().name(), "Race");
    EXPECT_EQ(race.counters().laps, 1);
    EXPECT_FALSE(race.shown("P1Won"));
    EXPECT_EQ(race.time_scale(), 1.0f);

    race.game.run_frames(10);
    race.counters().laps = 4;
    race.game.run_frames(1);
    // The starting 100 and two wins of ten: the balance lives in the store and outlasts the scene,
    // while laps, panels and freeze begin afresh.
    EXPECT_EQ(race.coins(), 120) << "ten for each race won";
}

TEST(FinishPanel, BackToMenuTurnsTheScreenUprightAndGoesThroughTheLoadingScene) {
    Race race(true);
    // Turned sideways first, so that Portrait at the end can only come from the button.
    platform::screen(race.game.engine()).set_orientation(platform::ScreenOrientation::LandscapeLeft);
    race.counters().laps = 4;
    race.game.run_frames(1);
    race.find("P1Won").get<FinishPanel>()->BackTomenu();
    race.game.run_frames(1);
    EXPECT_EQ(race.scene().build_index(), platform::SceneCatalogue::loading_scene);
    // The freeze sits on the game's clock, not in the scene, so leaving the race has to lift it or
    // the next scene would stand still.
    EXPECT_EQ(race.time_scale(), 1.0f);
    EXPECT_EQ(platform::screen(race.game.engine()).orientation(), platform::ScreenOrientation::Portrait);
}

}  // namespace
}  // namespace splitrace::race
