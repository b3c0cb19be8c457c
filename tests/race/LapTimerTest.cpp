// Lap times counted in physics steps: the counters are moved by hand between frames, as a gate
// would move them in the last step of a frame, and each frame runs exactly one step.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

#include "platform/clock.h"
#include "platform/screen.h"
#include "platform/text_label.h"
#include "race/Countdown.h"
#include "race/LapChecker.h"
#include "race/LapTimer.h"
#include "race/TimeBlock.h"
#include "support/headless_scene.h"

namespace splitrace::race {
namespace {

constexpr float one_step = platform::Clock::physics_step;

struct Timing {
    testing::HeadlessScene game;
    LapChecker& checker = game.add_object("LapChecker").add<LapChecker>();
    LapTimer& timer = checker.object().add<LapTimer>();
    platform::TextLabel& times = game.add_object("LapTimes").add<platform::TextLabel>();  // the whole screen
    TimeBlock& block = times.object().add<TimeBlock>();

    explicit Timing(bool one_player = true) {
        checker.TotalLaps = 3;
        checker.OnePlayerMode = one_player;
        block.Timer = &timer;
        block.Shower = &times;
    }
    void steps(int n) { game.run_frames(n, one_step); }
};

TEST(LapTimer, ALapsTimeIsItsStepsTimesTheStep) {
    Timing t;
    const int laps[] = {137, 101, 119};
    for (int steps : laps) {
        t.steps(steps);
        ++t.checker.laps;  // the lap gate, in the last step of that frame
    }
    t.steps(50);  // the race is over for the player: the clock stands
    const LapTimer::Record& r = t.timer.record(LapTimer::Player1);
    ASSERT_EQ(r.laps.size(), 3u);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(r.laps[i], laps[i]);
        EXPECT_DOUBLE_EQ(LapTimer::seconds(r.laps[i]), laps[i] * double(one_step));
    }
    EXPECT_TRUE(r.finished);
    EXPECT_EQ(r.race(), 137 + 101 + 119);
    EXPECT_EQ(r.best(), 101);
    EXPECT_EQ(LapTimer::format(r.race()), "0:07.14");
    EXPECT_EQ(t.times.text, "Lap 0:02.38\nLast 0:02.38\nBest 0:02.02");  // a finished player's lap stays
}

// Times are written by hand for speed; they read as the printf format would have them, cut short
// to the room given as it would cut them.
TEST(LapTimer, WritesTimesAsPrintfWould) {
    for (const int steps : {0, 1, 49, 50, 357, 2999, 3000, 3001, 299999, 3000000, 2000000000}) {
        for (const char* prefix : {"", "Lap ", "Best "}) {
            const long hundredths = std::lround(LapTimer::seconds(steps) * 100.0);
            char want[64];
            std::snprintf(want, sizeof want, "%s%ld:%02ld.%02ld", prefix, hundredths / 6000, hundredths / 100 % 60, hundredths % 100);
            for (const std::size_t size : {std::size_t(64), std::size_t(8), std::size_t(1)}) {
                char got[64];
                const int n = LapTimer::format_into(got, size, prefix, steps);
                const std::string expected = std::string(want).substr(0, size - 1);
                EXPECT_EQ(std::string(got), expected) << steps << " steps, room " << size;
                EXPECT_EQ(n, int(expected.size()));
            }
        }
    }
}

TEST(LapTimer, StartsAtTheGoAndTimesOnlyWhoRaces) {
    Timing t(false);  // two players: no bot
    auto& countdown = t.game.add_object("Countdown").add<Countdown>();
    t.timer.Countdown = &countdown;
    t.steps(100);  // 2 s of the 3 s to the go
    EXPECT_FALSE(t.timer.running());
    EXPECT_EQ(t.timer.record(LapTimer::Player1).current, 0);
    EXPECT_EQ(t.times.text, "Lap 0:00.00\nLast --\nBest --");
    t.steps(100);
    ASSERT_TRUE(t.timer.running());
    const int since_go = t.timer.record(LapTimer::Player1).current;
    EXPECT_GT(since_go, 40);
    EXPECT_LT(since_go, 60);
    EXPECT_EQ(t.timer.record(LapTimer::Player2).current, since_go);
    t.checker.lapsBot = 3;  // no bot in a two-player race: nothing counts for it
    t.steps(10);
    EXPECT_EQ(t.timer.record(LapTimer::Bot).current, 0);
    EXPECT_TRUE(t.timer.record(LapTimer::Bot).laps.empty());
}

TEST(LapTimer, TheLapThatEndsTheRaceIsTimedThoughTheResultStopsTheClock) {
    Timing t;
    t.checker.TotalLaps = 1;
    t.steps(80);
    ++t.checker.laps;
    t.game.clock().set_time_scale(0.0f);  // the result, in the frame of the last step: no step follows
    t.steps(1);
    EXPECT_EQ(t.timer.record(LapTimer::Player1).laps, std::vector<int>{80});
    EXPECT_EQ(t.times.text, "Lap 0:01.60\nLast 0:01.60\nBest 0:01.60");
}

TEST(TimeBlock, ShowsAsManyOfTheTimesAsItsLabelHolds) {
    // 1 s into the second lap, and 6 s: the last lap shows for 5 s where only two lines fit.
    struct Case { const char* what; platform::Vec2 screen; float width, height; int into; const char* text; };
    const Case cases[] = {
        {"three readable lines", {720, 1280}, 0.27f, 0.08f, 50, "Lap 0:01.00\nLast 0:02.00\nBest 0:02.00"},
        {"two readable lines, just past the line", {720, 640}, 0.27f, 0.06f, 50, "Lap 0:01.00\nLast 0:02.00"},
        {"two readable lines, later", {720, 640}, 0.27f, 0.06f, 300, "Lap 0:06.00\nBest 0:02.00"},
        {"one line of all three", {1280, 390}, 0.5f, 0.06f, 50, "Lap 0:01.00  Last 0:02.00  Best 0:02.00"},
        {"one line of two", {844, 390}, 0.4f, 0.06f, 300, "Lap 0:06.00  Best 0:02.00"},
        // A phone held wide: two lines or more would be drawn some 9 px high, this lap alone at 18.
        {"this lap alone, on a phone held wide", {844, 390}, 0.27f, 0.06f, 50, "Lap 0:01.00"},
        {"this lap alone, as large as the narrow room lets it", {390, 844}, 0.27f, 0.06f, 50, "Lap 0:01.00"},
        {"this lap alone in a sliver", {1280, 195}, 0.3f, 0.06f, 50, "Lap 0:01.00"},
    };
    // A dense screen of the same layout (a phone's browser draws 3 pixels to a CSS pixel) shows the
    // same times: they are as readable there, only sharper.
    for (const Case& c : cases)
        for (const float ratio : {1.0f, 2.0f, 3.0f}) {
            SCOPED_TRACE(std::string(c.what) + ", pixel ratio " + std::to_string(ratio));
            Timing t;
            platform::Screen& screen = platform::screen(t.game.engine());
            screen.set_size(c.screen * ratio);
            screen.set_pixel_ratio(ratio);
            t.times.set_rect({0.0f, 0.0f}, {c.width, c.height});
            t.steps(100);
            ++t.checker.laps;
            t.steps(c.into);
            EXPECT_EQ(t.times.text, c.text);
        }
}

TEST(LapTimer, TwoLapsCountedInOneStepEndTheSecondAtNoTime) {
    // Cannot happen with real gates; the records still add up to the steps driven.
    Timing t;
    t.steps(30);
    t.checker.laps += 2;
    t.steps(5);
    const LapTimer::Record& r = t.timer.record(LapTimer::Player1);
    ASSERT_EQ(r.laps.size(), 2u);
    EXPECT_EQ(r.laps[0] + r.laps[1] + r.current, 35);
}

}  // namespace
}  // namespace splitrace::race
