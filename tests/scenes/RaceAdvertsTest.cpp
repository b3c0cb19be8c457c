// What the race's adverts do to the race a player sees: while one covers the screen the race waits
// for it, in both seats; the result stands a moment before the race-end advert covers it.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/log.h"
#include "race/Countdown.h"
#include "race/LapChecker.h"
#include "scenes/race_on_screen.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec3;
using testing::Race;

bool logged(Race& race, std::string_view line) {
    for (const std::string& l : race.engine.log().tail())
        if (l == line) return true;
    return false;
}

// Where each driven car stands: the chosen car of each holder, and the bot's.
std::vector<Vec3> car_positions(Race& race) {
    std::vector<Vec3> at;
    for (const char* holder : {"CarHolder", "CarHolderP2"})
        if (race.scene().find(holder)) at.push_back(race.car(holder).position());
    race.scene().for_each_object([&](SceneObject& o) {
        if (o.tag() == "bot") at.push_back(o.position());
    });
    return at;
}

// The nitro offer taken during the count: for the whole five seconds the advert covers the screen,
// the count stands and no car moves, in a one-player and a two-player race; once it closes the race
// runs on from where it waited. A player who paused meanwhile finds the race still paused after it.
TEST(RaceAdverts, TheRaceWaitsWhileTheNitroAdvertCoversIt) {
    for (const char* name : {"Track1P1", "Track1"}) {
        for (bool pause_meanwhile : {false, true}) {
            SCOPED_TRACE(std::string(name) + (pause_meanwhile ? ", paused under the advert" : ""));
            Race race(name);
            for (int i = 0; i < 200 && !logged(race, "HandleRewardBasedVideoLoaded event received"); ++i) race.run(0.02f);
            ASSERT_TRUE(logged(race, "HandleRewardBasedVideoLoaded event received"));
            const auto& count = *race.find("Countdown").get<race::Countdown>();
            ASSERT_GT(count.current_time(), 1.0f) << "offered while the count runs";
            const float count_at_press = count.current_time();
            const std::vector<Vec3> grid = car_positions(race);
            ASSERT_GE(grid.size(), 2u);

            ASSERT_TRUE(race.find("RewardedAdButton").get<platform::Button>()->press());
            auto& ads = *race.engine.service<platform::AdService>();
            int covered_frames = 0;
            for (int frame = 0; frame < 400 && ads.showing().advert; ++frame) {
                race.engine.run_frame(0.02f);
                if (!ads.showing().advert) break;
                ++covered_frames;
                ASSERT_EQ(race.engine.clock().time_scale(), 0.0f) << "frame " << frame;
                ASSERT_EQ(count.current_time(), count_at_press) << "frame " << frame;
                if (pause_meanwhile && frame == 100) race.find("P1PauseButton").get<platform::Button>()->press();
            }
            EXPECT_NEAR(covered_frames, 250, 2) << "the advert's five seconds";
            const std::vector<Vec3> after = car_positions(race);
            for (std::size_t i = 0; i < grid.size(); ++i) EXPECT_LT(glm::length(after[i] - grid[i]), 0.01f) << "car " << i;

            race.run(0.1f);
            if (pause_meanwhile) {
                EXPECT_EQ(race.engine.clock().time_scale(), 0.0f);
                EXPECT_TRUE(race.find("Player1PausePanel").active_self());
                race.find("P1ResumeButton").get<platform::Button>()->press();
            }
            EXPECT_EQ(race.engine.clock().time_scale(), 1.0f);
            race.run(0.5f);
            EXPECT_LT(count.current_time(), count_at_press) << "the count runs on";
            EXPECT_GT(count.current_time(), count_at_press - 1.0f);
            race.start();
        }
    }
}

// A finished race: the result stands for two seconds of the player's time on the frozen game before
// the race-end advert covers it, then is there again when the advert closes; one player and two.
TEST(RaceAdverts, TheResultStandsTwoSecondsBeforeTheRaceEndAdvert) {
    for (const char* name : {"Track1P1", "Track1"}) {
        SCOPED_TRACE(name);
        Race race(name);
        race.start();
        auto& ads = *race.engine.service<platform::AdService>();
        race::LapChecker& laps = *race.find("LapChecker").get<race::LapChecker>();
        laps.laps = laps.TotalLaps + 1;
        race.engine.run_frame(0.02f);
        laps.lapsP2 = laps.TotalLaps + 1;
        race.engine.run_frame(0.02f);
        ASSERT_TRUE(race.find("P1WonPanel").active_self());
        const double shown_at = race.engine.clock().unscaled_time();
        int result_frames = 0;
        while (!ads.showing().advert && result_frames < 500) {
            ASSERT_TRUE(race.find("P1WonPanel").active_self());
            ASSERT_EQ(race.engine.clock().time_scale(), 0.0f);
            race.engine.run_frame(0.02f);
            ++result_frames;
        }
        EXPECT_NEAR(race.engine.clock().unscaled_time() - shown_at, 2.0, 0.05) << "the result alone, then the advert";
        for (int i = 0; i < 500 && ads.showing().advert; ++i) race.engine.run_frame(0.02f);
        race.engine.run_frame(0.02f);
        EXPECT_TRUE(race.find("P1WonPanel").active_self()) << "the result is there again";
        EXPECT_TRUE(logged(race, "HandleAdClosed event received"));
    }
}

}  // namespace
}  // namespace splitrace::scenes
