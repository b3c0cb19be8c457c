// Pausing and the pause panel: one time scale for both players, the options panel and back, and
// the two ways out of a race, all through the real scene loader.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "race/Countdown.h"
#include "race/OpenOptions.h"
#include "race/OpenOptionsP2.h"
#include "race/Pause.h"
#include "race/race_game.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;

// Pause and both options components sit on one object, so tests reach them all through "Pause".
// Each player's pause panel is shared by Pause and that player's options component, which lets the
// options code hide and bring back the very panel that Pause opened.
void build_race(platform::Scene& scene) {
    auto& pause = scene.add_object("Pause").add<Pause>();
    pause.Player1PausePanel = &scene.add_object("P1PausePanel");
    pause.Player2PausePanel = &scene.add_object("P2PausePanel");
    auto& options1 = scene.find("Pause")->add<OpenOptions>();
    auto& options2 = scene.find("Pause")->add<OpenOptionsP2>();
    options1.PausePanel = pause.Player1PausePanel;
    options1.OptionsPanel = &scene.add_object("P1OptionsPanel");
    options2.PausePanel = pause.Player2PausePanel;
    options2.OptionsPanel = &scene.add_object("P2OptionsPanel");
    // All four start hidden, so a panel that later reads as shown was opened by the code under
    // test.
    for (const char* panel : {"P1PausePanel", "P2PausePanel", "P1OptionsPanel", "P2OptionsPanel"}) scene.find(panel)->set_active(false);
    scene.add_object("Countdown").add<Countdown>();
}

struct Race : testing::RaceGame {
    Race() : RaceGame(build_race) { game.run_frames(1); }
    // Looked up on each call instead of kept, because Restart replaces the scene and the objects
    // in it.
    Pause& pause() { return *find("Pause").get<Pause>(); }
    bool shown(const char* name) { return find(name).active_self(); }
    float time_scale() { return game.clock().time_scale(); }
};

TEST(Pause, EitherPlayerFreezesBothAndEitherResumeUnfreezesBoth) {
    Race race;
    race.pause().Player1Paused();
    EXPECT_TRUE(race.shown("P1PausePanel"));
    EXPECT_EQ(race.time_scale(), 0.0f);
    race.pause().Player2Paused();
    EXPECT_TRUE(race.shown("P2PausePanel"));
    // Pauses are not counted: after two pauses a single resume brings the scale back to 1, even
    // with player 2's panel still open.
    race.pause().Player1Resumed();
    EXPECT_FALSE(race.shown("P1PausePanel"));
    EXPECT_TRUE(race.shown("P2PausePanel")) << "only the resuming player's panel closes";
    EXPECT_EQ(race.time_scale(), 1.0f);
    race.pause().Player2Resumed();
    EXPECT_FALSE(race.shown("P2PausePanel"));
    EXPECT_EQ(race.time_scale(), 1.0f);
}

TEST(Pause, OptionsAndBackLeaveThePausePanelShownAndTheGameFrozen) {
    Race race;
    // Nothing resumes between the two passes, so player 2's pass begins with the race already
    // frozen and player 1's panel still open.
    for (bool player1 : {true, false}) {
        SCOPED_TRACE(player1 ? "player 1" : "player 2");
        const char* pause_panel = player1 ? "P1PausePanel" : "P2PausePanel";
        const char* options_panel = player1 ? "P1OptionsPanel" : "P2OptionsPanel";
        // OpenOptionsP2 binds to an OpenOptions reference, so the same calls below drive either
        // player's panels.
        OpenOptions& options = player1 ? *race.find("Pause").get<OpenOptions>() : *race.find("Pause").get<OpenOptionsP2>();
        player1 ? race.pause().Player1Paused() : race.pause().Player2Paused();
        options.OpenOptionsPanel();
        EXPECT_FALSE(race.shown(pause_panel));
        EXPECT_TRUE(race.shown(options_panel));
        // Frames still run at time scale 0; these three would expose a component that restores the
        // scale while the options are open.
        race.game.run_frames(3);
        EXPECT_EQ(race.time_scale(), 0.0f);
        options.BackToPauseMenu();
        EXPECT_TRUE(race.shown(pause_panel));
        EXPECT_FALSE(race.shown(options_panel));
        EXPECT_EQ(race.time_scale(), 0.0f);
    }
    EXPECT_EQ(race.find("Pause").get<OpenOptionsP2>()->type_info().name(), "OpenOptionsP2");
}

TEST(Pause, LeavingAFrozenRaceAlwaysUnfreezesFirst) {
    struct Case {
        const char* what;
        void (Pause::*leave)();
        const char* scene;
    };
    const Case cases[] = {{"to the menu through the loading scene", &Pause::GoToMenu, "Loading"},
                          {"restart the same race", &Pause::Restart, "Race"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Race race;
        race.game.run_seconds(1.0f);
        race.pause().Player2Paused();
        // Restart opens a scene of the same name, "Race", so only the object's address can show
        // that the scene was really replaced.
        const platform::Scene* before = &race.scene();
        (race.pause().*c.leave)();
        // Checked before the next frame runs: the leave call itself must restore the scale, as the
        // clock belongs to the game and outlives the scene.
        EXPECT_EQ(race.time_scale(), 1.0f);
        race.game.run_frames(1);
        EXPECT_NE(&race.scene(), before);
        EXPECT_EQ(race.scene().name(), c.scene);
    }
}

TEST(Pause, RestartDuringTheCountdownCountsFromTheTopAgain) {
    Race race;
    race.game.run_seconds(2.0f);
    // From 3.48, two seconds leave about 1.48, so 1.6 allows some slack. Without this drop the
    // check after the restart would prove nothing.
    ASSERT_LT(race.find("Countdown").get<Countdown>()->current_time(), 1.6f);
    race.pause().Restart();
    race.game.run_frames(1);
    EXPECT_FLOAT_EQ(race.find("Countdown").get<Countdown>()->current_time(), 3.48f);
}

TEST(Pause, UnsetPanelsStillSetTheTimeScale) {
    // Qualified in full because plain "testing" in this namespace finds splitrace::race::testing,
    // where RaceGame lives.
    splitrace::testing::HeadlessScene game;
    auto& pause = game.add_object("Pause").add<Pause>();
    game.run_frames(1);
    pause.Player1Paused();
    EXPECT_EQ(game.clock().time_scale(), 0.0f);
    pause.Player2Resumed();
    EXPECT_EQ(game.clock().time_scale(), 1.0f);
    pause.GoToMenu();  // no scene loader in this game: only the time scale changes
    EXPECT_EQ(game.clock().time_scale(), 1.0f);
}

}  // namespace
}  // namespace splitrace::race
