// The race-end interstitial and the advert-first leave buttons, over the simulated network: what is
// logged, what "Ad" reads, and where each press leaves the player, loaded or not.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "ads/VideoAd.h"
#include "ads/VideoAdBackMenu.h"
#include "platform/ad_service.h"
#include "platform/clock.h"
#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_loader.h"
#include "state/progress_keys.h"
#include "support/headless_scene.h"

namespace splitrace::ads {
namespace {

namespace keys = state::keys;

// Turns a function that fills a scene into a builder for the catalogue. The function is captured
// by copy, so the builder owns it and can run it again on a later opening. A restart of "Race"
// therefore gets newly made components, which the restart tests detect by comparing addresses.
platform::SceneBuilder scene_with(std::function<void(platform::Scene&)> content) {
    return [content](platform::Engine& engine, const platform::SceneEntry& entry) {
        auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
        build->stage(content);
        return std::unique_ptr<platform::SceneBuild>(std::move(build));
    };
}

// A standing race result: freezes the game again in every frame tick.
class StandingResult : public platform::Component {
protected:
    // Because this runs in each tick, a time scale of 1 lasts only once the scene holding this
    // component has gone. A leave that merely reset the time scale would be undone here.
    void frame_tick() override { clock().set_time_scale(0.0f); }
};

// A loading scene, a menu and a race holding "VideoAd" and a back-to-menu advert button. Adverts
// take 1 s to load and show for 2 s.
struct RaceRig {
    // The engine inside `game` owns both services; `ads` is only a borrowed pointer into it.
    testing::HeadlessScene game{"Boot"};
    platform::AdService* ads;

    // With `fill` false the load fails after its 1 s instead of delivering an advert. The advert
    // service is added before "Race" opens because the placements ask for their adverts in the
    // first frame.
    explicit RaceRig(bool fill = true) {
        platform::AdConfig config;
        config.network.fill = fill;
        config.network.load_seconds = 1.0;
        config.network.ad_seconds = 2.0;
        config.ad_units = {{"race_end_interstitial", "race-end"}, {"back_menu_interstitial", "back-menu"}};
        ads = &game.engine().add_service(std::make_unique<platform::AdService>(game.engine(), config));
        platform::SceneCatalogue catalogue;
        catalogue.add("Loading", scene_with([](platform::Scene&) {}));
        catalogue.add("Menu", scene_with([](platform::Scene&) {}));
        catalogue.add("Race", scene_with([](platform::Scene& scene) {
                          scene.add_object("VideoAd").add<VideoAd>();
                          scene.add_object("BackButton").add<VideoAdBackMenu>();
                      }));
        auto& loader = game.engine().add_service(std::make_unique<platform::SceneLoader>(game.engine(), std::move(catalogue)));
        loader.open("Race");
        // This frame runs the components' starts, so every test begins with the adverts requested
        // and about 1 s of loading still ahead.
        game.run_frames(1);
    }
    // Looks the component up in the current scene at each call, so after a restart it returns the
    // new race's component and not the one held before.
    VideoAd& video_ad() { return *game.scene().find("VideoAd")->get<VideoAd>(); }
    VideoAdBackMenu& back_button() { return *game.scene().find("BackButton")->get<VideoAdBackMenu>(); }
    std::string ad_key() { return game.store().get_string(keys::Ad); }
    bool logged(const char* line) { return game.log().contains(line); }
    // Stands in for the finished race's pause. Adverts still load, play and close while the time
    // scale is 0, so tests can freeze first and then run seconds.
    void freeze() { game.clock().set_time_scale(0.0f); }
};

// Uses a bare scene with one placement at a time. In RaceRig both placements would log the same
// lines, and a doubled or missing line could not be pinned on either.
TEST(InterstitialPlacements, EachEventIsOneLineAndOnlyTheRaceEndPlacementWritesAd) {
    for (bool race_end : {true, false}) {
        SCOPED_TRACE(race_end ? "VideoAd" : "VideoAdBackMenu");
        testing::HeadlessScene game;
        platform::AdConfig config;
        config.network.load_seconds = 1.0;
        config.network.ad_seconds = 2.0;
        config.network.leave_application = true;  // the viewer taps the advert halfway through
        config.ad_units = {{"race_end_interstitial", "race-end"}, {"back_menu_interstitial", "back-menu"}};
        game.engine().add_service(std::make_unique<platform::AdService>(game.engine(), config));
        std::vector<std::string> lines;
        // The sink is attached before the first frame, so the request made at start is the first
        // line collected.
        game.log().add_sink([&lines](std::string_view line) { lines.emplace_back(line); });
        InterstitialPlacement* placement;
        if (race_end) {
            placement = &game.add_object("VideoAd").add<VideoAd>();
        } else {
            placement = &game.add_object("BackButton").add<VideoAdBackMenu>();
        }
        game.run_frames(1);  // start: the request
        game.run_seconds(1.0f);
        ASSERT_TRUE(placement->interstitial_ad()->is_loaded());
        // Shown without a leave, so that the placement is still there for every event.
        placement->interstitial_ad()->show();
        // The advert runs for 2 s; the extra 0.1 s makes sure the close has been delivered before
        // the lines are compared.
        game.run_seconds(2.1f);
        const std::vector<std::string> expected = {
            "Ad Requested",
            "HandleAdLoaded event received",
            "HandleAdOpened event received",
            "HandleAdLeavingApplication event received",
            "HandleAdClosed event received",
        };
        // Comparing whole vectors checks order and rules out extra lines. "Ad Showed" is absent
        // because the advert was shown directly and not through a placement's own method.
        EXPECT_EQ(lines, expected);
        if (race_end) {
            EXPECT_EQ(game.store().get_string(keys::Ad), "Not Show");
        } else {
            // Checks that the key does not exist, which is stricter than reading it as empty: this
            // placement must not write "Ad" in any of the five events.
            EXPECT_FALSE(game.store().has_key(keys::Ad));
        }
    }
}

TEST(VideoAd, RequestsAtStartAndLogsTheLoad) {
    RaceRig rig;
    EXPECT_TRUE(rig.logged("Ad Requested"));
    EXPECT_EQ(rig.ad_key(), "Idle");
    rig.game.run_seconds(1.0f);
    EXPECT_TRUE(rig.logged("HandleAdLoaded event received"));
    EXPECT_TRUE(rig.video_ad().interstitial_ad()->is_loaded());
}

// The advert needs 1 s and only the first frame has run, so ShowAd finds nothing ready. Counting
// all lines written catches any output, not just a particular message.
TEST(VideoAd, RaceEndBeforeTheLoadShowsNothingAndLogsNothing) {
    RaceRig rig;
    const std::size_t lines = rig.game.log().lines_written();
    rig.video_ad().ShowAd();
    rig.game.run_frames(5);
    EXPECT_EQ(rig.game.log().lines_written(), lines);
    EXPECT_EQ(rig.ad_key(), "Idle");
}

TEST(VideoAd, ARaceEndShowingUsesTheAdvertSoTheLeaveButtonsLeaveAtOnce) {
    RaceRig rig;
    rig.game.run_seconds(1.0f);
    rig.freeze();
    rig.video_ad().ShowAd();
    EXPECT_FALSE(rig.logged("Ad Showed"));  // the finish's showing is silent
    // The result stands its two seconds on the frozen game before the advert covers it.
    rig.game.run_seconds(1.9f);
    EXPECT_FALSE(rig.logged("HandleAdOpened event received"));
    rig.game.run_seconds(0.2f);
    EXPECT_TRUE(rig.logged("HandleAdOpened event received"));
    rig.game.run_seconds(2.1f);
    EXPECT_TRUE(rig.logged("HandleAdClosed event received"));
    EXPECT_EQ(rig.ad_key(), "Not Show");
    EXPECT_EQ(rig.game.scene().name(), "Race");  // closing the race-end advert leaves the result up

    rig.video_ad().ShowTheAdBackToMenu();
    EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 1.0f);
    EXPECT_EQ(rig.game.scene().name(), "Loading");
}

// Covers the two ways of having no advert, still loading and failed, for both buttons. In each the
// press must leave by itself, since no close event will arrive to do it.
TEST(VideoAd, WithNothingLoadedTheLeaveButtonsLeaveAtOnceUnfrozen) {
    struct Case {
        const char* what;
        bool fill;
        bool restart;
        const char* scene;
    };
    const Case cases[] = {
        {"back to menu, still loading", true, false, "Loading"},
        {"restart, still loading", true, true, "Race"},
        {"back to menu, load failed", false, false, "Loading"},
        {"restart, load failed", false, true, "Race"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RaceRig rig(c.fill);
        if (!c.fill) {
            rig.game.run_seconds(1.0f);
            EXPECT_TRUE(rig.logged("HandleFailedToReceiveAd event received with message: No fill"));
        }
        // Taken before the press because a restart replaces the component. Afterwards the pointer
        // is only compared, never followed.
        VideoAd* before = &rig.video_ad();
        rig.freeze();
        c.restart ? before->ShowTheAdRestart() : before->ShowTheAdBackToMenu();
        EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 1.0f);
        EXPECT_EQ(rig.game.scene().name(), c.scene);
        EXPECT_FALSE(rig.logged("Ad Showed"));
        if (c.restart) {
            EXPECT_NE(&rig.video_ad(), before);  // a fresh race
        }
    }
}

// The leave is split in two: the press shows the advert and records which button was used, and the
// close event acts on that record. The checks at 1.9 s and 2.1 s bracket the close at 2 s.
TEST(VideoAd, ALeaveButtonThatShowedTheAdvertLeavesWhenItCloses) {
    struct Case {
        bool restart;
        const char* scene;
    };
    for (const Case& c : {Case{false, "Loading"}, Case{true, "Race"}}) {
        SCOPED_TRACE(c.restart ? "restart" : "back to menu");
        RaceRig rig;
        rig.game.run_seconds(1.0f);  // loaded only after the race ended
        rig.game.add_object("Result").add<StandingResult>();
        rig.freeze();
        VideoAd& ad = rig.video_ad();
        c.restart ? ad.ShowTheAdRestart() : ad.ShowTheAdBackToMenu();
        EXPECT_TRUE(rig.logged("Ad Showed"));
        EXPECT_EQ(c.restart ? ad.restart_clicked() : ad.back_to_menu_clicked(), true);
        // The press itself changes neither the scene nor the frozen time scale.
        rig.game.run_seconds(1.9f);
        EXPECT_EQ(rig.game.scene().name(), "Race");
        EXPECT_EQ(&rig.video_ad(), &ad);
        EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 0.0f);
        // The close carries out the leave, so the player is not left on the frozen result.
        rig.game.run_seconds(0.2f);
        // After a restart the new race's VideoAd has written "Idle" over the close's "Not Show".
        // The loading scene holds no VideoAd, so there the closed value stays.
        EXPECT_EQ(rig.game.store().get_string(keys::Ad), c.restart ? "Idle" : "Not Show");
        EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 1.0f);
        EXPECT_EQ(rig.game.scene().name(), c.scene);
        if (c.restart) {
            EXPECT_NE(&rig.video_ad(), &ad);
        }
    }
}

TEST(VideoAdBackMenu, ShowsWhenLoadedAndOpensTheSceneInTheSameStepLeavingTheTimeScale) {
    for (bool loaded : {true, false}) {
        SCOPED_TRACE(loaded ? "loaded" : "not loaded");
        RaceRig rig;
        if (loaded) rig.game.run_seconds(1.0f);
        rig.freeze();
        rig.back_button().BackToMenuShowAd(0);
        EXPECT_EQ(rig.logged("Ad Showed"), loaded);
        EXPECT_EQ(rig.game.scene().name(), "Loading");
        EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 0.0f);
        // What the log says was shown is on screen over the next scene, not gone with the last one.
        rig.game.run_frames(1);
        EXPECT_EQ(rig.ads->showing().advert != nullptr, loaded);
        rig.game.run_seconds(3.0f);  // the advert's events find its placement gone
        EXPECT_EQ(rig.ads->showing().advert, nullptr) << "closed at its end";
        EXPECT_EQ(rig.ads->kept_count(), 0u);
    }
}

}  // namespace
}  // namespace splitrace::ads
