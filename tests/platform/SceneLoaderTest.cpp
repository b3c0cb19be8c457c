// The scene loader: building in slices over frames, activation, and the way back to the menu when a
// scene cannot be opened.
#include <gtest/gtest.h>

#include <stdexcept>

#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_loader.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// A scene of `pieces` slices, each adding one object; `broken_at` (1-based) throws instead.
SceneBuilder pieces_of(int pieces, int broken_at = 0) {
    // Captures both numbers by value, since the catalogue calls the builder long after pieces_of
    // has returned. Each call makes a new scene and only queues its stages; no object is added
    // until the build runs them.
    return [pieces, broken_at](Engine& engine, const SceneEntry& entry) {
        auto build = std::make_unique<StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
        for (int i = 1; i <= pieces; ++i) {
            build->stage([i, broken_at](Scene& scene) {
                // The throw comes when this slice runs, not when the builder is called, so the
                // slices before it have already added their objects. The default broken_at of 0
                // matches no slice because i starts at 1.
                if (i == broken_at) throw std::runtime_error("track file broken.json: bad road width");
                scene.add_object("Piece" + std::to_string(i));
            });
        }
        // The lambda's return type is deduced from this statement, so the conversion to the base
        // pointer is spelled out.
        return std::unique_ptr<SceneBuild>(std::move(build));
    };
}

// A headless game with a loader over four scenes. The order of the add calls fixes the build
// indices the tests use: Loading 0, Menu 1, Race 2, Broken 3.
struct LoaderRig {
    testing::HeadlessScene game{"Start"};
    // The engine owns the loader as a service, so this pointer is good for as long as game lives.
    SceneLoader* loader;

    explicit LoaderRig(SceneBuilder menu = pieces_of(1)) {
        SceneCatalogue catalogue;
        catalogue.add("Loading", pieces_of(1));
        catalogue.add("Menu", std::move(menu));
        catalogue.add("Race", pieces_of(4));
        catalogue.add("Broken", pieces_of(4, 3));
        loader = &game.engine().add_service(std::make_unique<SceneLoader>(game.engine(), std::move(catalogue)));
    }
    const std::string& scene_name() { return game.scene().name(); }
};

TEST(SceneLoader, BackgroundLoadMovesItsProgressOneSliceAFrameThenActivates) {
    LoaderRig rig;
    auto load = rig.loader->open_in_background("Race");
    EXPECT_FLOAT_EQ(load->progress(), 0.0f);
    // Four slices over four frames, reading 0.9 once built; the fifth frame activates the scene.
    const float expected[] = {0.225f, 0.45f, 0.675f, 0.9f};
    // Each of Race's four slices is worth 0.9 / 4 = 0.225. The old scene stays open throughout, as
    // the new one is built apart from it.
    for (float progress : expected) {
        rig.game.run_frames(1);
        EXPECT_FLOAT_EQ(load->progress(), progress);
        EXPECT_FALSE(load->done());
        EXPECT_EQ(rig.scene_name(), "Start");
    }
    rig.game.run_frames(1);
    EXPECT_TRUE(load->done());
    EXPECT_FALSE(load->failed());
    EXPECT_EQ(rig.scene_name(), "Race");
    EXPECT_EQ(rig.game.scene().build_index(), 2);
    EXPECT_NE(rig.game.scene().find("Piece4"), nullptr);
    EXPECT_EQ(rig.loader->pending_loads(), 0u);
}

TEST(SceneLoader, OpenAtOnceBuildsTheWholeSceneByNameOrIndex) {
    LoaderRig rig;
    // No frame is run here: all four slices must be finished by the time open returns, or Piece4
    // would be missing.
    EXPECT_TRUE(rig.loader->open(2));
    EXPECT_EQ(rig.scene_name(), "Race");
    EXPECT_NE(rig.game.scene().find("Piece4"), nullptr);
    EXPECT_TRUE(rig.loader->open("Menu"));
    EXPECT_EQ(rig.loader->active_build_index(), 1);
}

TEST(SceneLoader, ASceneThatCannotBeOpenedIsOneLineAndTheWayBackToTheMenu) {
    struct Case {
        const char* what;
        std::function<void(SceneLoader&)> open;
        const char* line;
    };
    // A scene asked for by name is quoted in the log line and one asked for by index is a bare
    // number. For broken data the reason is the text of the exception thrown by the slice.
    const Case cases[] = {
        {"unknown name, background", [](SceneLoader& l) { l.open_in_background("Track5"); },
         "cannot open scene \"Track5\": no scene of that name; back to the menu"},
        {"unknown index, at once", [](SceneLoader& l) { l.open(42); },
         "cannot open scene 42: no scene with that build index; back to the menu"},
        {"broken data, background", [](SceneLoader& l) { l.open_in_background("Broken"); },
         "cannot open scene \"Broken\": track file broken.json: bad road width; back to the menu"},
        {"broken data, at once", [](SceneLoader& l) { l.open("Broken"); },
         "cannot open scene \"Broken\": track file broken.json: bad road width; back to the menu"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A new rig for each case, so that the count of log lines starts from nothing.
        LoaderRig rig;
        c.open(*rig.loader);
        // Five frames are enough for the slowest case: the background load of Broken reaches its
        // throwing slice on the third.
        rig.game.run_frames(5);
        EXPECT_TRUE(rig.game.log().contains(c.line));
        EXPECT_EQ(rig.game.log().lines_written(), 1u);
        // The way back goes through Loading, whose builder here adds one object and opens nothing
        // further, so the game stays there.
        EXPECT_EQ(rig.scene_name(), "Loading");
        EXPECT_EQ(rig.loader->pending_loads(), 0u);
        EXPECT_FALSE(rig.game.engine().quit_requested());
    }
}

TEST(SceneLoader, AFailedBackgroundLoadReportsDoneSoNoBarWaitsOnIt) {
    LoaderRig rig;
    auto unknown = rig.loader->open_in_background("Nowhere");
    EXPECT_TRUE(unknown->done());  // at once: the waiting routine ends without touching its bar
    EXPECT_TRUE(unknown->failed());

    LoaderRig broken_rig;
    auto broken = broken_rig.loader->open_in_background("Broken");
    // Two frames build pieces 1 and 2; the third runs the slice that throws.
    broken_rig.game.run_frames(2);
    EXPECT_FALSE(broken->done());
    broken_rig.game.run_frames(1);
    EXPECT_TRUE(broken->done());
    EXPECT_TRUE(broken->failed());
    // Two good slices out of four are worth 0.45, so a failed load can be done without ever
    // reading as built.
    EXPECT_LT(broken->progress(), SceneLoader::built_progress);
}

TEST(SceneLoader, AMenuThatCannotBeBuiltStopsTheGameInsteadOfLooping) {
    // The menu's first slice throws. Since the menu is itself the fallback, going back to it would
    // fail again, so the loader asks the engine to quit with code 1.
    LoaderRig rig(pieces_of(2, 1));
    EXPECT_FALSE(rig.loader->open(1));
    EXPECT_TRUE(rig.game.engine().quit_requested());
    EXPECT_EQ(rig.game.engine().exit_code(), 1);
    EXPECT_TRUE(rig.game.log().contains(
        "cannot open scene \"Menu\": track file broken.json: bad road width; the game cannot go on"));
}

TEST(SceneLoader, ALoadAskedForByASceneThatClosedIsDropped) {
    LoaderRig rig;
    auto load = rig.loader->open_in_background("Race");
    // Two of Race's four slices are built, so the load is still under way when its scene closes.
    rig.game.run_frames(2);
    rig.loader->open("Menu");  // the player left before the race was ready
    EXPECT_EQ(rig.loader->pending_loads(), 0u);
    // Race needed only three more frames, two slices and the activation, so a load that had
    // survived would have replaced Menu well within ten.
    rig.game.run_frames(10);
    EXPECT_EQ(rig.scene_name(), "Menu");
}

TEST(SceneCatalogue, IndicesFollowTheOrderAddedAndNamesAreUnique) {
    SceneCatalogue catalogue;
    EXPECT_EQ(catalogue.add("Loading", pieces_of(1)), 0);
    EXPECT_EQ(catalogue.add("Menu", pieces_of(1)), 1);
    EXPECT_EQ(catalogue.find("Menu")->build_index, 1);
    EXPECT_EQ(catalogue.find(0)->name, "Loading");
    // Two entries make 0 and 1 the valid indices; one past the end and a negative index both give
    // null rather than throwing.
    EXPECT_EQ(catalogue.find(2), nullptr);
    EXPECT_EQ(catalogue.find(-1), nullptr);
    EXPECT_THROW(catalogue.add("Menu", pieces_of(1)), std::logic_error);
}

}  // namespace
}  // namespace splitrace::platform
