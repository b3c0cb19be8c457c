// The start countdown: the label, the hidden controls, the held music, and what a pause does to it.
#include <gtest/gtest.h>

#include "platform/audio_source.h"
#include "platform/clock.h"
#include "platform/scene_object.h"
#include "platform/text_label.h"
#include "race/Countdown.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

using platform::SceneObject;

// The countdown is wired by hand to four controls, its label, the advert button and the music
// before the first frame runs. A test then moves time on through game and reads the outcome
// straight from these members. The game comes first because the members below it are made from it,
// in declaration order.
struct Start {
    splitrace::testing::HeadlessScene game;
    Countdown& countdown = game.add_object("Countdown").add<Countdown>();
    SceneObject* controls[4];
    SceneObject& count_text = game.add_object("CountText");
    // The label sits on a child of CountText, so the count can be hidden through the parent while
    // its text is still written and read, as the rows after the start rely on.
    platform::TextLabel& label = count_text.add_child("Label").add<platform::TextLabel>();
    SceneObject& advert_button = game.add_object("RewardedAdButton");
    platform::AudioSource& music = game.add_object("Music").add<platform::AudioSource>();

    Start() {
        const char* names[] = {"P1Vertical", "P1Horizontal", "P2Vertical", "P2Horizontal"};
        for (int i = 0; i < 4; ++i) controls[i] = &game.add_object(names[i]);
        countdown.player1vertical = controls[0];
        countdown.player1horizontal = controls[1];
        countdown.player2vertical = controls[2];
        countdown.player2horizontal = controls[3];
        countdown.CountText = &count_text;
        countdown.countdownText = &label;
        countdown.RewardedAdButton = &advert_button;
        countdown.music = &music;
    }
    int controls_shown() const {
        int n = 0;
        // A bool adds 0 or 1, so a test can tell all four shown from only some of them.
        for (SceneObject* c : controls) n += c->active_self();
        return n;
    }
};

TEST(Countdown, CountsThreeTwoOneThenHandsOverTheControls) {
    struct Case {
        const char* what;
        float frame;  // one frame of this length after the first frame, so the time left is exact
        const char* label;
        bool started;
    };
    // Time left after the first frame of 0.02 s and one more of `frame`: 3.48 - frame.
    const Case cases[] = {
        {"first frame", 0.0f, "3", false},
        {"2.5 still shows 3", 0.98f, "3", false},
        {"1.6 shows 2", 1.88f, "2", false},
        {"0.6 shows 1, controls still hidden", 2.88f, "1", false},
        {"0.5 exactly: go", 2.98f, "1", true},
        {"just below zero shows 0, not -0", 3.58f, "0", true},
        {"the count goes on falling", 5.48f, "-2", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new scene for each row, so that no row inherits a start from the one before.
        Start s;
        s.game.run_frames(1, 0.02f);
        if (c.frame > 0.0f) s.game.run_frames(1, c.frame);
        EXPECT_EQ(s.label.text, c.label);
        EXPECT_EQ(s.controls_shown(), c.started ? 4 : 0);
        EXPECT_EQ(s.count_text.active_self(), !c.started);
        EXPECT_EQ(s.advert_button.active_self(), !c.started);
        // Both flags are read, so that music which was started and then paused counts as held.
        EXPECT_EQ(s.music.is_playing() && !s.music.is_paused(), c.started);
    }
}

TEST(Countdown, CountsDownFromThreeAndAHalf) {
    Start s;
    s.game.run_frames(1, 0.02f);
    EXPECT_FLOAT_EQ(s.countdown.current_time(), 3.48f);
    EXPECT_EQ(s.controls_shown(), 0) << "hidden from the first frame";
}

TEST(Countdown, APauseFreezesTheCountAndKeepsTheControlsHidden) {
    Start s;
    s.game.run_seconds(1.0f);
    const std::string frozen_at = s.label.text;
    const float left = s.countdown.current_time();
    s.game.clock().set_time_scale(0.0f);
    // Five seconds is longer than the whole count of 3.5, so a count that ignored the time scale
    // would have run out here.
    s.game.run_seconds(5.0f);
    EXPECT_EQ(s.countdown.current_time(), left);
    EXPECT_EQ(s.label.text, frozen_at);
    EXPECT_EQ(s.controls_shown(), 0);
    EXPECT_FALSE(s.music.is_playing() && !s.music.is_paused());
    s.game.clock().set_time_scale(1.0f);
    // One second before the pause and three after it make four, past the three it takes to fall
    // from 3.5 to 0.5.
    s.game.run_seconds(3.0f);
    EXPECT_EQ(s.controls_shown(), 4);
}

TEST(Countdown, AfterTheStartAControlHiddenElsewhereComesBackAndTheMusicPlaysOn) {
    Start s;
    s.game.run_seconds(3.5f);
    ASSERT_EQ(s.controls_shown(), 4);
    const float played = s.music.time();
    // Switched off from outside, the control returns only if the countdown goes on showing the
    // controls after the start.
    s.controls[2]->set_active(false);
    s.game.run_seconds(1.0f);
    EXPECT_EQ(s.controls_shown(), 4);
    EXPECT_TRUE(s.music.is_playing());
    EXPECT_GT(s.music.time(), played) << "paused and played each frame, the music carries on";
}

TEST(Countdown, MissingSceneContentIsSkipped) {
    splitrace::testing::HeadlessScene game;
    auto& countdown = game.add_object("Countdown").add<Countdown>();
    SceneObject& only = game.add_object("P1Vertical");
    // The other pointers stay null, so this one control has to be hidden and shown with no label,
    // music or advert button.
    countdown.player1vertical = &only;
    game.run_frames(1);
    EXPECT_FALSE(only.active_self());
    game.run_seconds(3.5f);
    EXPECT_TRUE(only.active_self());
}

}  // namespace
}  // namespace splitrace::race
