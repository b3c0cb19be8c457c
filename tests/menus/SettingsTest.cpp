// Music and graphics settings, and the scenes' screen orientation.
#include <gtest/gtest.h>

#include "menus/GraphicsController.h"
#include "menus/ScreenSetting.h"
#include "menus/ScreenSettingMenu.h"
#include "menus/SetGraphics.h"
#include "menus/musiccontroller.h"
#include "platform/audio_source.h"
#include "platform/dropdown.h"
#include "platform/graphics_quality.h"
#include "platform/post_process_layer.h"
#include "platform/screen.h"
#include "platform/toggle.h"
#include "support/headless_scene.h"

namespace splitrace::menus {
namespace {

// The music source and both options' toggles, wired as the menu wires them: flipping a toggle
// calls DisablMusic with its new state.
struct MusicRig {
    testing::HeadlessScene scene;
    platform::AudioSource& source = scene.add_object("Music").add<platform::AudioSource>();
    platform::Toggle& p1 = scene.add_object("MusicToggleP1").add<platform::Toggle>();
    platform::Toggle& p2 = scene.add_object("MusicToggleP2").add<platform::Toggle>();
    musiccontroller& music = scene.add_object("MusicController").add<musiccontroller>();
    MusicRig() {
        music.source = &source;
        music.togP1 = &p1;
        music.togP2 = &p2;
        // This echo matters: when the controller itself changes a toggle, DisablMusic is called
        // again with the state just applied, so it has to store that same state.
        p1.on_value_changed = [this](bool on) { music.DisablMusic(on); };
        p2.on_value_changed = [this](bool on) { music.DisablMusic(on); };
    }
    // The source is compared inverted, since mute is true when the music is off. All three must
    // agree, so one control lagging behind makes this false.
    bool all(bool on) const { return source.mute == !on && p1.is_on == on && p2.is_on == on; }
};

TEST(musiccontroller, AppliesTheStoredSettingEveryFrame) {
    struct Case {
        const char* what;
        const char* stored;  // null: no key
        bool toggles_before;
        bool mute_before;
        bool on_after;
    };
    // Only the exact texts Playing and Muted act, and a missing key counts as Playing. With "off"
    // stored, toggles that are off and a muted source simply stay so; with "muted", toggles that
    // are on stay on.
    const Case cases[] = {
        {"first launch plays", nullptr, false, true, true},
        {"Playing", "Playing", false, true, true},
        {"Muted wins over the scene's toggles", "Muted", true, false, false},
        {"lower-case muted changes nothing", "muted", true, false, true},
        {"another value changes nothing either", "off", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MusicRig rig;
        if (c.stored) rig.scene.store().set_string("Music", c.stored);
        // The starting state is mostly the opposite of the expected one, so that the controller
        // has to change it; in the last two rows it equals the expected state, since nothing may
        // change.
        rig.p1.is_on = rig.p2.is_on = c.toggles_before;
        rig.source.mute = c.mute_before;
        // The second frame reads whatever the toggles' echo stored during the first, so a wrong
        // echo would flip the state and show up here.
        rig.scene.run_frames(2);
        EXPECT_TRUE(rig.all(c.on_after));
        // The toggles' echo stores the state just applied, never another.
        if (c.stored) {
            EXPECT_EQ(rig.scene.store().get_string("Music"), c.stored);
        }
    }
}

// The change takes two steps: pressing a toggle writes the store at once through its callback, and
// the next frame carries the stored value to the source and the other toggle.
TEST(musiccontroller, AToggleFlippedByThePlayerTakesEffectNextFrame) {
    MusicRig rig;
    rig.scene.run_frames(1);
    ASSERT_TRUE(rig.all(true));
    ASSERT_TRUE(rig.p2.press());
    EXPECT_EQ(rig.scene.store().get_string("Music"), "Muted");
    rig.scene.run_frames(1);
    EXPECT_TRUE(rig.all(false)) << "player 1's toggle follows player 2's";
    // Pressing the other player's toggle turns the music on again, which shows that either one can
    // drive the setting.
    ASSERT_TRUE(rig.p1.press());
    rig.scene.run_frames(1);
    EXPECT_TRUE(rig.all(true));
    EXPECT_EQ(rig.scene.store().get_string("Music"), "Playing");
}

// Despite the operation's name, its argument is the wanted state of the music: true stores Playing
// and false stores Muted.
TEST(musiccontroller, DisablMusicTrueMeansOn) {
    MusicRig rig;
    rig.music.DisablMusic(true);
    EXPECT_EQ(rig.scene.store().get_string("Music"), "Playing");
    rig.music.DisablMusic(false);
    EXPECT_EQ(rig.scene.store().get_string("Music"), "Muted");
    // Scripts reach it through the table with 1 and 0.
    const platform::OperationInfo* op = rig.music.type_info().find_operation("DisablMusic");
    ASSERT_NE(op, nullptr);
    // The store holds Muted at this point, so reading Playing afterwards proves that the integer 1
    // arrived as true.
    op->call(rig.music, 1);
    EXPECT_EQ(rig.scene.store().get_string("Music"), "Playing");
}

struct GraphicsRig {
    testing::HeadlessScene scene;
    platform::Dropdown& dropdown = scene.add_object("GraphicsDropdown").add<platform::Dropdown>();
    platform::PostProcessLayer& layer = scene.add_object("Camera").add<platform::PostProcessLayer>();
    GraphicsController& graphics = scene.add_object("Graphics").add<GraphicsController>();
    GraphicsRig() {
        // Six options give the indices 0 to 5, and the index is used directly as the quality
        // level.
        dropdown.options = {"Very Low", "Low", "Medium", "High", "Very High", "Ultra"};
        graphics.dropdown = &dropdown;
        graphics.layer = &layer;
    }
    int level() { return platform::graphics_quality(scene.engine()).level(); }
};

// Each row runs a single frame, so the choice must be stored first and then applied from the store
// within that same frame.
TEST(GraphicsController, StoresAndAppliesTheChosenLevelOnTheSameFrame) {
    struct Case {
        const char* what;
        int stored;  // -1: no key
        bool layer_before;
        int dropdown;
        int stored_after;  // -1: still no key
        int level_after;
        bool layer_after;
    };
    // Index 0 never writes, so a stored level keeps deciding: with 5 stored the level is 5. In the
    // other rows the chosen index is stored and applied; levels 4 and 5 turn the layer on, 2 and 3
    // turn it off, and 0 does not touch it.
    const Case cases[] = {
        {"index 0, no key: level 0, nothing stored, layer as it was", -1, false, 0, -1, 0, false},
        {"index 0 keeps the stored level deciding", 5, false, 0, 5, 5, true},
        {"index 4 stores, applies and turns the effects on", -1, false, 4, 4, 4, true},
        {"index 2 turns them off", 4, true, 2, 2, 2, false},
        {"index 3 is the highest level without effects", -1, true, 3, 3, 3, false},
        {"a stored level of 0 leaves the layer alone", 0, true, 0, 0, 0, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        GraphicsRig rig;
        if (c.stored >= 0) rig.scene.store().set_int("Graphics", c.stored);
        // The layer's state beforehand matters in the rows for level 0, where it must come out as
        // it went in: off in the first row and on in the last.
        rig.layer.set_enabled(c.layer_before);
        rig.dropdown.value = c.dropdown;
        rig.scene.run_frames(1);
        // Looks at whether the key exists at all, because a default from get_int could not be told
        // apart from a stored 0.
        EXPECT_EQ(rig.scene.store().has_key("Graphics"), c.stored_after >= 0);
        if (c.stored_after >= 0) {
            EXPECT_EQ(rig.scene.store().get_int("Graphics"), c.stored_after);
        }
        EXPECT_EQ(rig.level(), c.level_after);
        EXPECT_EQ(rig.layer.enabled(), c.layer_after);
    }
}

// Moves from 4 to 2 on the same controller, so the second choice must replace the stored value and
// also switch the layer off again.
TEST(GraphicsController, ChangingTheChoiceActsOnTheNextFrame) {
    GraphicsRig rig;
    rig.dropdown.set_value(4);
    rig.scene.run_frames(1);
    ASSERT_EQ(rig.level(), 4);
    ASSERT_TRUE(rig.layer.enabled());
    rig.dropdown.set_value(2);
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.scene.store().get_int("Graphics"), 2);
    EXPECT_EQ(rig.level(), 2);
    EXPECT_FALSE(rig.layer.enabled());
}

TEST(GraphicsController, AnEditedLevelOutsideThePresetsKeepsTheLevelInForce) {
    GraphicsRig rig;
    // A known level is put in force first; the stored 99 is no preset and must not replace this 3.
    platform::graphics_quality(rig.scene.engine()).set_level(3);
    rig.scene.store().set_int("Graphics", 99);
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.level(), 3);
    EXPECT_EQ(rig.scene.store().get_int("Graphics"), 99) << "nothing is written for a value the player did not pick";
    EXPECT_TRUE(rig.layer.enabled());
}

TEST(SetGraphics, SetsLevelTwoAndAGraphicsControllerOverridesItFromItsFirstFrame) {
    GraphicsRig rig;
    rig.scene.add_object("SetGraphics").add<SetGraphics>();
    rig.scene.store().set_int("Graphics", 5);
    // Level 0 is set so that the 2 seen after the start hooks must come from SetGraphics.
    platform::graphics_quality(rig.scene.engine()).set_level(0);
    rig.scene.scene().sync_lifecycle();  // start hooks only
    EXPECT_EQ(rig.level(), 2);
    // The first full frame lets the GraphicsController apply the stored 5 over the 2, so the start
    // hook's level lasts only until then.
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.level(), 5);
}

TEST(ScreenSetting, EachSceneTurnsTheScreenOnceWhenItOpens) {
    testing::HeadlessScene scene;
    platform::Screen& screen = platform::screen(scene.engine());
    int turns = 0;
    // Counts the notifications, because the final orientation alone would not show whether the
    // screen was turned again on every frame.
    screen.add_listener([&turns](platform::ScreenOrientation) { ++turns; });
    ASSERT_EQ(screen.orientation(), platform::ScreenOrientation::Portrait);

    scene.add_object("Race").add<ScreenSetting>();
    scene.run_frames(3);
    EXPECT_EQ(screen.orientation(), platform::ScreenOrientation::LandscapeLeft);
    EXPECT_EQ(turns, 1);

    // The object with ScreenSetting is still in the scene. The count going from 1 to 2, and no
    // further over three frames, shows that it does not turn the screen back.
    scene.add_object("Menu").add<ScreenSettingMenu>();
    scene.run_frames(3);
    EXPECT_EQ(screen.orientation(), platform::ScreenOrientation::Portrait);
    EXPECT_EQ(turns, 2);
}

}  // namespace
}  // namespace splitrace::menus
