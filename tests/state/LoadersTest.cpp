// The three loaders: the loading screen into the menu, the two track pickers into their race
// scenes behind the overlay, and NextTrack at once.
#include <gtest/gtest.h>

#include "platform/clock.h"
#include "platform/progress_bar.h"
#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_loader.h"
#include "platform/screen.h"
#include "scenes/race_scene.h"
#include "scenes/scene_registry.h"
#include "state/LoadingScreen.h"
#include "state/NextTrack.h"
#include "state/TrackSelector.h"
#include "state/TrackSelectorP1.h"
#include "state/background_load.h"
#include "support/headless_scene.h"

namespace splitrace::state {
namespace {

using platform::ScreenOrientation;

// Every scene of the game's catalogue as three empty slices, so each load takes three frames.
platform::SceneBuilder three_slices() {
    // The builder runs once for each load, so every load gets a fresh scene carrying the name and
    // build index of its catalogue entry.
    return [](platform::Engine& engine, const platform::SceneEntry& entry) {
        auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
        build->stage({}).stage({}).stage({});
        return std::unique_ptr<platform::SceneBuild>(std::move(build));
    };
}

// A headless game with a loader over a catalogue of empty scenes. The engine owns the loader as a
// service and the rig keeps only a pointer, valid as long as the game is.
struct LoaderRig {
    testing::HeadlessScene game{"Menu"};
    platform::SceneLoader* loader;
    explicit LoaderRig(bool with_races = true) {
        platform::SceneCatalogue catalogue;
        // The order of adding matters: Loading comes first and Menu second, which gives Menu the
        // build index 1 that the loading screen's test expects.
        catalogue.add("Loading", three_slices());
        catalogue.add("Menu", three_slices());
        // Without the races, a picker's request names a scene the catalogue lacks, which is how
        // the failing load is set up.
        if (with_races)
            for (const std::string& name : scenes::race_scene_names()) catalogue.add(name, three_slices());
        loader = &game.engine().add_service(std::make_unique<platform::SceneLoader>(game.engine(), std::move(catalogue)));
    }
    // Runs frames until another scene is active; its name, or "" after `limit` frames.
    std::string next_scene(int limit = 20) {
        // Scenes are compared by address and not by name, because the rig starts in a scene
        // already called "Menu" and a load of the catalogue's Menu would look like no change.
        const platform::Scene* before = &game.scene();
        for (int i = 0; i < limit && &game.scene() == before; ++i) game.run_frames(1);
        return &game.scene() == before ? "" : game.scene().name();
    }
};

TEST(LoadingScreen, UnfreezesThenFillsTheBarAsTheMenuBuilds) {
    LoaderRig rig;
    rig.game.clock().set_time_scale(0.0f);  // as a race result leaves it
    auto& screen = rig.game.add_object("LoadingScreen").add<LoadingScreen>();
    auto& bar = rig.game.add_object("Slider").add<platform::ProgressBar>();
    screen.slider = &bar;

    rig.game.run_frames(3);  // 0.06 s: still in the 0.05 s wait, nothing asked of the loader yet
    EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 1.0f);
    EXPECT_EQ(rig.loader->pending_loads(), 0u);
    // The fourth frame ends the wait and asks for the load. No slice has been built yet, so the
    // bar still reads 0.
    rig.game.run_frames(1);
    EXPECT_EQ(rig.loader->pending_loads(), 1u);
    EXPECT_FLOAT_EQ(bar.value, 0.0f);
    // One empty slice is built per frame. By the scaling tested below, a third on the bar stands
    // for a load progress of 0.3, two thirds for 0.6 and a full bar for 0.9.
    const float expected[] = {1.0f / 3.0f, 2.0f / 3.0f, 1.0f};
    for (float value : expected) {
        rig.game.run_frames(1);
        EXPECT_NEAR(bar.value, value, 1e-6f);
    }
    // next_scene waits for a change from the scene active at the call, so this also shows that the
    // old scene was still up when the bar read full.
    EXPECT_EQ(rig.next_scene(), "Menu");
    EXPECT_EQ(rig.game.scene().build_index(), 1);
}

TEST(LoadingScreen, BarReadsFullFromNineTenthsOfTheLoad) {
    // The bar is the progress divided by 0.9 and held between 0 and 1: 0.45 gives 0.5, 0.95 would
    // give about 1.06 and is cut to 1, and -0.1 is raised to 0.
    const std::pair<float, float> cases[] = {{0.0f, 0.0f}, {0.45f, 0.5f}, {0.9f, 1.0f}, {0.95f, 1.0f}, {-0.1f, 0.0f}};
    for (auto [progress, bar] : cases) EXPECT_FLOAT_EQ(progress_bar_value(progress), bar) << progress;
}

TEST(TrackPickers, EveryOperationOpensItsSceneBehindTheOverlay) {
    struct Case {
        bool one_player;
        const char* operation;
        const char* scene;
    };
    // An operation's name is not always its scene's: Track5 and Track6 open the drift and sprint
    // tracks, and the same Track1 leads to a different scene in each picker.
    const Case cases[] = {
        {false, "Track1", "Track1"},   {false, "Track2", "Track2"},
        {false, "Track3", "Track3"},   {false, "Track4", "Track4"},
        {false, "Track5", "Drift Track"}, {false, "Track6", "Sprint Track"},
        {false, "Track7", "Track7"},   {false, "Track8", "Track8"},
        {false, "Track9", "Track9"},   {false, "Track10", "Track10"},
        {false, "CityMap", "FreePlayCity"},
        {true, "Track1", "Track1P1"},  {true, "Track2", "Track2P1"},
        {true, "Track3", "Track3P1"},  {true, "Track4", "Track4P1"},
        {true, "CityMap1", "FreePlayCity 1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.one_player ? "TrackSelectorP1." : "TrackSelector.") + c.operation);
        // Each case needs a new rig, since a successful pick replaces the scene that holds the
        // picker, the overlay and the bar.
        LoaderRig rig;
        auto& holder = rig.game.add_object("Pickers");
        auto& overlay = rig.game.add_object("LoadingOverlay");
        // Hidden first, so that only the pick itself can make it active.
        overlay.set_active(false);
        auto& bar = overlay.add_child("Slider").add<platform::ProgressBar>();
        // The two pickers are separate types. Holding either through the base class lets the call
        // by operation name below serve both.
        platform::Component* picker;
        if (c.one_player) {
            auto& p = holder.add<TrackSelectorP1>();
            p.loadingscreen = &overlay, p.slider = &bar, picker = &p;
        } else {
            auto& p = holder.add<TrackSelector>();
            p.loadingscreen = &overlay, p.slider = &bar, picker = &p;
        }
        // The one-player overlay must already show in landscape.
        int turns = 0;
        bool overlay_shown_at_turn = false;
        // The listener runs at the moment of the turn and notes whether the overlay was already
        // showing, an order that could not be told from the state after the call.
        platform::screen(rig.game.engine()).add_listener([&](ScreenOrientation) {
            ++turns;
            overlay_shown_at_turn = overlay.active_self();
        });
        rig.game.run_frames(1);

        // The operation is looked up by name in the picker's type information and called without
        // arguments. No frame runs before the next four checks, so the overlay and the turn must
        // both be done within the call.
        picker->type_info().find_operation(c.operation)->call(*picker, {});
        EXPECT_TRUE(overlay.active_self());
        EXPECT_EQ(platform::screen(rig.game.engine()).orientation(),
                  c.one_player ? ScreenOrientation::LandscapeLeft : ScreenOrientation::Portrait);
        // A two-player pick must not touch the orientation at all, so the listener is never called
        // and the flag below keeps its initial false.
        EXPECT_EQ(turns, c.one_player ? 1 : 0);
        EXPECT_FALSE(overlay_shown_at_turn);
        rig.game.run_frames(4);  // the wait and the first slice
        EXPECT_NEAR(bar.value, 1.0f / 3.0f, 1e-6f);
        EXPECT_EQ(rig.next_scene(), c.scene);
    }
}

// Reads a bar as the scene holding it closes, the last moment anything can see it.
struct BarAtClose : platform::EngineService {
    // Borrowed from the scene that holds the bar, so it must not be read once that scene has
    // closed.
    const platform::ProgressBar* bar;
    // A value the test never expects, so a closing that was never reported cannot pass for a
    // reading.
    float value = -1.0f;
    explicit BarAtClose(const platform::ProgressBar& watched) : bar(&watched) {}
    void scene_closing(platform::Engine&, platform::Scene&) override {
        // Only the first closing is recorded. The pointer is cleared straight after, so a later
        // scene's closing neither reads a destroyed bar nor overwrites the value.
        if (bar) value = bar->value;
        bar = nullptr;
    }
};

TEST(TrackPickers, ASceneTheLoaderDoesNotKnowLeavesTheBarAloneAndGoesBackToTheMenu) {
    LoaderRig rig(false);
    auto& overlay = rig.game.add_object("LoadingOverlay");
    auto& bar = overlay.add_child("Slider").add<platform::ProgressBar>();
    // Neither empty, full nor a whole number of thirds, so a write by the picker's routine would
    // show.
    bar.value = 0.3f;
    auto& picker = rig.game.add_object("Pickers").add<TrackSelector>();
    picker.loadingscreen = &overlay;
    picker.slider = &bar;
    // The watcher is a service of the engine, not part of the scene, so its reading can still be
    // checked after the scene and its bar are gone.
    auto& watch = rig.game.engine().add_service(std::make_unique<BarAtClose>(bar));
    rig.game.run_frames(1);
    picker.Track9();
    rig.game.run_frames(4);
    EXPECT_TRUE(rig.game.log().contains("cannot open scene \"Track9\": no scene of that name; back to the menu"));
    // The way back to the menu leads through the Loading scene. Here that is an empty one with no
    // loading screen in it, so the game stays there.
    EXPECT_EQ(rig.game.scene().name(), "Loading");
    // The load was over before the routine first looked at it, so the bar was never written.
    EXPECT_FLOAT_EQ(watch.value, 0.3f);
}

TEST(NextTrack, OpensAtOnceAndLeavesTheTimeScale) {
    LoaderRig rig;
    auto& next = rig.game.add_object("Next").add<NextTrack>();
    rig.game.run_frames(1);
    // Set away from the normal 1, so that a loader which unfreezes the game, as the loading screen
    // does, would be noticed.
    rig.game.clock().set_time_scale(0.0f);
    next.LoadScene("Track2");
    // No frame has run since the call, so the scene must have been replaced inside LoadScene
    // itself. The component went with the old scene and is not used again.
    EXPECT_EQ(rig.game.scene().name(), "Track2");
    EXPECT_FLOAT_EQ(rig.game.clock().time_scale(), 0.0f);
}

}  // namespace
}  // namespace splitrace::state
