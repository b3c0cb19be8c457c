// The main menu's panel switching, player count, invitation link and quit; levelloader's panels and
// scene loads.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "menus/NewMenuScript.h"
#include "menus/levelloader.h"
#include "platform/clock.h"
#include "platform/link_opener.h"
#include "platform/scene_build.h"
#include "platform/scene_loader.h"
#include "support/headless_scene.h"

namespace splitrace::menus {
namespace {

using platform::SceneObject;

// The menu's six panels as the scene opens them: only the main menu shown.
struct MenuRig {
    // Must stay the first member: the constructor makes the menu from this scene, and members are
    // initialised in the order of their declaration.
    testing::HeadlessScene scene;
    NewMenuScript& menu;
    std::vector<std::vector<std::string>> launched;  // argv of every program the menu started

    // The link goes to the component's constructor, so a test picks it when it builds the rig and
    // cannot change it afterwards through a field.
    explicit MenuRig(std::string link = "https://discord.gg/splitrace")
        : menu(scene.add_object("Menu").add<NewMenuScript>(std::move(link))) {
        menu.MenuPanel = &panel("MenuPanel", true);
        menu.PlayerSelectPanel = &panel("PlayerSelectPanel", false);
        menu.ShopPanel = &panel("ShopPanel", false);
        menu.Panel = &panel("Panel", false);
        menu.P1UISelect = &panel("P1UISelect", false);
        menu.CreditsPanel = &panel("CreditsPanel", false);
        // Replaces the launcher so that no real program starts; it only records the arguments. An
        // empty string reports success, and other text is the reason for a failure. The lambda
        // captures this, so the rig must stay where it was built.
        platform::link_opener(scene.engine()).set_launcher([this](const std::vector<std::string>& argv) {
            launched.push_back(argv);
            return std::string();
        });
        scene.run_frames(1);
    }
    SceneObject& panel(const char* name, bool shown) {
        SceneObject& p = scene.add_object(name);
        p.set_active(shown);
        return p;
    }
    // The shown panels, in field order.
    std::string shown() {
        // Joins the names with single spaces, so two open panels read as "PlayerSelectPanel Panel"
        // and none as an empty string. Null fields are skipped, which the test with missing panels
        // depends on.
        std::string out;
        for (SceneObject* p : {menu.MenuPanel, menu.PlayerSelectPanel, menu.ShopPanel, menu.Panel, menu.P1UISelect,
                               menu.CreditsPanel})
            if (p && p->active_self()) out += (out.empty() ? "" : " ") + p->name();
        return out;
    }
};

// Each case is a walk through the menu, and after every step the full list of open panels is
// compared, so a panel left open by mistake fails as well as one not opened.
TEST(NewMenuScript, EachForwardStepShowsItsPanelAndItsBackStepRestoresTheOneBefore) {
    struct Step {
        void (NewMenuScript::*operation)();
        const char* shown_after;
    };
    // Going back from P1UISelect shows Panel together with PlayerSelectPanel, and the next step
    // back hides only the latter. That is why this walk ends with "MenuPanel Panel" while the
    // plain one ends with "MenuPanel".
    const struct Case {
        const char* what;
        std::vector<Step> steps;
    } cases[] = {
        {"play, then back", {{&NewMenuScript::Play, "PlayerSelectPanel"}, {&NewMenuScript::BackToMenuFromPlayerSelect, "MenuPanel"}}},
        {"one player, then back to the player choice",
         {{&NewMenuScript::Play, "PlayerSelectPanel"},
          {&NewMenuScript::OnePlayerSelected, "P1UISelect"},
          {&NewMenuScript::GoBackToPlayerSelect, "PlayerSelectPanel Panel"},
          {&NewMenuScript::BackToMenuFromPlayerSelect, "MenuPanel Panel"}}},
        {"two players", {{&NewMenuScript::Play, "PlayerSelectPanel"}, {&NewMenuScript::TwoPlayerSelected, "P1UISelect"}}},
        {"shop, then back", {{&NewMenuScript::Shop, "ShopPanel"}, {&NewMenuScript::GoBackToMenu, "MenuPanel"}}},
        {"credits, then back", {{&NewMenuScript::GoToCredits, "CreditsPanel"}, {&NewMenuScript::GoBackToMenuFromCredits, "MenuPanel"}}},
        {"the link changes no panel", {{&NewMenuScript::OpenDiscord, "MenuPanel"}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Cases start from a new menu, but the steps within one share it, because each step
        // depends on the panels the one before left open.
        MenuRig rig;
        for (const Step& step : c.steps) {
            (rig.menu.*step.operation)();
            EXPECT_EQ(rig.shown(), step.shown_after);
        }
    }
}

// Both choices must lead to the same panel; only the stored PlayerCount tells them apart.
TEST(NewMenuScript, PlayerCountChoicesDifferOnlyInTheStoredValue) {
    for (const auto& [operation, stored] : {std::pair{&NewMenuScript::OnePlayerSelected, "1"},
                                            std::pair{&NewMenuScript::TwoPlayerSelected, "2"}}) {
        SCOPED_TRACE(stored);
        MenuRig rig;
        rig.menu.Play();
        (rig.menu.*operation)();
        // The count is stored as text, "1" or "2", so it is read with get_string and not as an
        // integer.
        EXPECT_EQ(rig.scene.store().get_string("PlayerCount"), stored);
        EXPECT_EQ(rig.shown(), "P1UISelect");
    }
}

TEST(NewMenuScript, MissingPanelsLeaveTheRestWorking) {
    MenuRig rig;
    // Play would normally hide MenuPanel, so clearing that field and Panel makes the operations
    // pass over null panels while still switching the others and storing the count.
    rig.menu.Panel = nullptr;
    rig.menu.MenuPanel = nullptr;
    rig.menu.Play();
    rig.menu.OnePlayerSelected();
    EXPECT_EQ(rig.shown(), "P1UISelect");
    EXPECT_EQ(rig.scene.store().get_string("PlayerCount"), "1");
}

TEST(NewMenuScript, OpensTheInvitationLinkAsOneArgumentOfTheDesktopOpener) {
    // Shell syntax in a link stays text: no shell ever sees it.
    const std::string link = "https://discord.gg/abc?x=1&y=$(reboot);`id`|cat";
    MenuRig rig(link);
    rig.menu.OpenDiscord();
    // An ASSERT, because the next line reads the first element and that would be undefined if
    // nothing had been launched.
    ASSERT_EQ(rig.launched.size(), 1u);
    // The whole link has to arrive as the single argument after the program name. Splitting it at
    // & or ; would give a longer list and fail the comparison.
    EXPECT_EQ(rig.launched[0], (std::vector<std::string>{"xdg-open", link}));
}

TEST(NewMenuScript, RefusesALinkThatIsNotHttpAndSaysSoInOneLine) {
    // The refused kinds are an empty link, two other schemes, text that begins like a command
    // option, and http links that hold a space or a line break.
    for (const char* link : {"", "file:///etc/passwd", "javascript:alert(1)", "-h", "https://discord.gg/a b",
                             "https://discord.gg/a\nrm"}) {
        SCOPED_TRACE(link);
        MenuRig rig(link);
        rig.menu.OpenDiscord();
        EXPECT_TRUE(rig.launched.empty());
        // Exactly one line may be logged for a refusal, and the ASSERT also guards the call to
        // back() below.
        ASSERT_EQ(rig.scene.log().tail().size(), 1u);
        const std::string& line = rig.scene.log().tail().back();
        // This matters for the last link, which has a line break in it: it must not be copied into
        // the log as it is and split the message in two.
        EXPECT_EQ(line.find('\n'), std::string::npos);
        // Calling rfind with position 0 matches only at the very start of the line, so it works as
        // a starts-with test.
        EXPECT_EQ(line.rfind("link not opened", 0), 0u) << line;
    }
}

TEST(NewMenuScript, AFailedOpenerIsLoggedAndTheMenuCarriesOn) {
    MenuRig rig;
    // Takes the place of the recording launcher from the rig; the text it returns is treated as
    // the failure and must turn up in the log.
    platform::link_opener(rig.scene.engine()).set_launcher([](const std::vector<std::string>&) {
        return std::string("could not start xdg-open: No such file or directory");
    });
    rig.menu.OpenDiscord();
    EXPECT_TRUE(rig.scene.log().contains("could not start xdg-open: No such file or directory"));
    EXPECT_EQ(rig.shown(), "MenuPanel");
}

TEST(NewMenuScript, ExitQuitsTheGame) {
    MenuRig rig;
    // Checked before the call, so that the request seen afterwards comes from Exit and not from
    // the setup.
    EXPECT_FALSE(rig.scene.engine().quit_requested());
    rig.menu.Exit();
    EXPECT_TRUE(rig.scene.engine().quit_requested());
    EXPECT_EQ(rig.scene.engine().exit_code(), 0);
}

// A catalogue of three scenes, each holding one levelloader with its eight panels.
struct LoaderRig {
    // The scene and the built list come before the loader on purpose: the loader is made from the
    // scene's engine, and opening a scene appends to built.
    testing::HeadlessScene scene;
    std::vector<std::string> built;  // scene names, in build order
    platform::SceneLoader& loader;

    // The engine takes ownership of the loader and the rig keeps only a reference. Opening index 2
    // and running one frame leaves Race as the current scene and as the first entry in built.
    LoaderRig() : loader(scene.engine().add_service(std::make_unique<platform::SceneLoader>(scene.engine(), catalogue()))) {
        loader.open(2);
        scene.run_frames(1);
    }
    platform::SceneCatalogue catalogue() {
        platform::SceneCatalogue c;
        // Used for all three entries; it notes the name on each build, so built also shows a scene
        // that is loaded a second time. It captures this and therefore needs the rig to outlive
        // the loader's use of it.
        const auto builder = [this](platform::Engine& engine, const platform::SceneEntry& entry) {
            built.push_back(entry.name);
            auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
            // The contents are added in a stage of the build and not at once, so the levelloader
            // exists only after the loader has run that stage.
            build->stage([](platform::Scene& s) {
                levelloader& l = s.add_object("Levels").add<levelloader>();
                for (auto [field, name] : {std::pair{&levelloader::levelsPanel, "levelsPanel"},
                                           {&levelloader::playPanel, "playPanel"},
                                           {&levelloader::musicPanel, "musicPanel"},
                                           {&levelloader::minigamesPanel, "minigamesPanel"},
                                           {&levelloader::carsInfoPanel, "carsInfoPanel"},
                                           {&levelloader::ShopPanel, "ShopPanel"},
                                           {&levelloader::P1orP2Panel, "P1orP2Panel"},
                                           {&levelloader::LevelsPanelP1, "LevelsPanelP1"}})
                    l.*field = &s.add_object(name);
            });
            return build;
        };
        // The order of these calls gives the build indices: Loading is 0, Menu 1 and Race 2. The
        // open(2) above and the LoadLevel(1) below depend on it.
        c.add("Loading", builder);
        c.add("Menu", builder);
        c.add("Race", builder);
        return c;
    }
    // Looked up on every call because a load replaces the scene; a reference kept from before it
    // would point to a destroyed component.
    levelloader& levels() { return *scene.scene().find("Levels")->get<levelloader>(); }
    std::string shown() {
        std::string out;
        // Lists the active root objects apart from the Levels object that holds the component,
        // which leaves the eight panels.
        for (const auto& root : scene.scene().roots())
            if (root->name() != "Levels" && root->active_self()) out += (out.empty() ? "" : " ") + root->name();
        return out;
    }
};

TEST(levelloader, EachOperationShowsExactlyItsPanel) {
    const std::pair<void (levelloader::*)(), const char*> cases[] = {
        {&levelloader::enableLevelsPanel, "levelsPanel"},     {&levelloader::enablePlayPanel, "playPanel"},
        {&levelloader::enableMusicPanel, "musicPanel"},       {&levelloader::enableMinigamesPanel, "minigamesPanel"},
        {&levelloader::enableCarsInfoPanel, "carsInfoPanel"}, {&levelloader::enableShopPanel, "ShopPanel"},
        {&levelloader::enableP1orP2Panel, "P1orP2Panel"},     {&levelloader::enableLevelSelectP1, "LevelsPanelP1"},
    };
    // One rig serves all the cases, so each operation must also hide the panel that the previous
    // one opened.
    LoaderRig rig;
    for (const auto& [operation, panel] : cases) {
        SCOPED_TRACE(panel);
        (rig.levels().*operation)();
        EXPECT_EQ(rig.shown(), panel);
    }
}

// The two ways of loading differ in their effect on time: Restart builds the current scene again
// and keeps a freeze, while LoadLevel sets the scale back to 1.
TEST(levelloader, LoadLevelUnfreezesFirstAndRestartLeavesTheTimeScale) {
    LoaderRig rig;
    rig.scene.clock().set_time_scale(0.0f);
    rig.levels().Restart();
    // The load is carried out while a frame runs, so the results can be checked only after this.
    rig.scene.run_frames(1);
    // The first Race is from the rig's own open(2), the second from Restart.
    EXPECT_EQ(rig.built, (std::vector<std::string>{"Race", "Race"}));
    EXPECT_EQ(rig.scene.scene().build_index(), 2);
    EXPECT_EQ(rig.scene.clock().time_scale(), 0.0f);

    // Time is still frozen from the restart, so the 1 checked below has to come from LoadLevel.
    rig.levels().LoadLevel(1);
    rig.scene.run_frames(1);
    EXPECT_EQ(rig.scene.scene().name(), "Menu");
    EXPECT_EQ(rig.scene.clock().time_scale(), 1.0f);
}

TEST(levelloader, QuitGameQuits) {
    LoaderRig rig;
    rig.levels().QuitGame();
    EXPECT_TRUE(rig.scene.engine().quit_requested());
}

}  // namespace
}  // namespace splitrace::menus
