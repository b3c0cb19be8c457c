// The menu as a player meets it on the screen: the loading overlay that stands between the track
// picker and the race, and how the panels are laid out.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/dropdown.h"
#include "platform/graphics_quality.h"
#include "platform/text_label.h"
#include "platform/toggle.h"
#include "platform/screen.h"
#include "platform/settings_store.h"
#include "race/LapChecker.h"
#include "layout_check.h"
#include "platform/widget.h"
#include "scenes/race_on_screen.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec2;
using testing::label_text_size;
using testing::layout_faults;
using testing::Race;
using testing::TextMeasure;

// A track chosen: from the next frame the loading overlay covers the whole screen on its backdrop,
// drawn over every other widget of the menu, and no button beneath it takes a second press, so the
// race first chosen is the race that opens. One player (the screen turns) and two players.
TEST(MenuScreen, TheLoadingOverlayCoversTheMenuAndTakesEveryPressUntilTheRaceOpens) {
    struct Case {
        const char* panel;
        const char* chosen;
        std::vector<const char*> pressed_again;
        const char* race;
    };
    const Case cases[] = {
        {"LevelsPanelP1", "Track1", {"Track2", "Track4", "LevelsPanelP1MenuButton"}, "Track1P1"},
        {"LevelsPanel", "Track9", {"Track9", "Track10", "Track1", "LevelsPanelMenuButton"}, "Track9"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.panel);
        Race menu("Menu");
        menu.find("MenuPanel").set_active(false);
        menu.find(c.panel).set_active(true);
        menu.run(0.1f);
        const std::string panel = std::string(c.panel) + "/";
        ASSERT_TRUE(menu.find(panel + c.chosen).get<platform::Button>()->press());
        menu.engine.run_frame(0.02f);

        const platform::Widget& overlay = *menu.find("LoadingOverlay").get<platform::Widget>();
        EXPECT_TRUE(overlay.blocks_presses);
        EXPECT_EQ(overlay.anchor_min, Vec2(0.0f));
        EXPECT_EQ(overlay.anchor_max, Vec2(1.0f));
        // Drawn after everything else but what it holds.
        std::vector<const platform::Widget*> drawn;
        for (const platform::CanvasView& view : menu.frame().canvases) drawn.insert(drawn.end(), view.widgets.begin(), view.widgets.end());
        const auto at = std::find(drawn.begin(), drawn.end(), &overlay);
        ASSERT_NE(at, drawn.end()) << "the overlay is drawn in the first frame after the choice";
        for (auto it = at + 1; it != drawn.end(); ++it)
            EXPECT_EQ((*it)->object().parent(), &overlay.object()) << (*it)->object().path() << " over the overlay";

        for (const char* again : c.pressed_again) {
            SceneObject* o = menu.scene().find(panel + again);
            ASSERT_NE(o, nullptr) << again;
            EXPECT_FALSE(o->get<platform::Button>()->press()) << again << " pressed through the overlay";
        }
        for (int i = 0; i < 500 && menu.scene().build_index() == 1; ++i) menu.engine.run_frame(0.02f);
        EXPECT_EQ(menu.scene().name(), c.race);
    }
}

// The four shapes a player meets: a phone held upright and sideways, and a desktop window tall and
// wide.
const Vec2 shapes[] = {{390, 844}, {844, 390}, {720, 1280}, {1280, 720}};

struct Screen {
    const char* scene;
    const char* what;
    std::vector<const char*> presses;  // from the scene's opening, in order
    bool city_bought = false;
};

// Every panel of the menu and of a race, as a player reaches it, laid out at each shape: no two
// shown widgets lie over each other, and every text fits its box.
TEST(MenuScreen, NoTwoShownWidgetsOfAPanelOverlapAtAnyShape) {
    const Screen screens[] = {
        {"Menu", "main menu", {}},
        {"Menu", "players", {"PlayButton"}},
        {"Menu", "one player's carousel", {"PlayButton", "OnePlayerButton"}},
        {"Menu", "a shop car on the carousel", {"PlayButton", "OnePlayerButton", "P1NextButton", "P1NextButton", "P1NextButton",
                                                 "P1NextButton", "P1NextButton", "P1NextButton", "P1NextButton", "P1NextButton",
                                                 "P1NextButton", "P1NextButton", "P1NextButton", "P1NextButton", "P1NextButton",
                                                 "P1NextButton"}},
        {"Menu", "one-player track picker", {"PlayButton", "OnePlayerButton", "P1SelectButton"}},
        {"Menu", "player 2's carousel", {"PlayButton", "TwoPlayersButton", "P1SelectButton"}},
        {"Menu", "two-player track picker", {"PlayButton", "TwoPlayersButton", "P1SelectButton", "P2SelectButton"}},
        {"Menu", "two-player track picker, city open", {"PlayButton", "TwoPlayersButton", "P1SelectButton", "P2SelectButton"}, true},
        {"Menu", "shop", {"ShopButton"}},
        {"Menu", "credits", {"CreditsButton"}},
        {"Loading", "loading", {}},
        {"FreePlayCity 1", "one-player city pickers", {}},
        {"FreePlayCity 1", "one-player city, a kind of car", {"CamarosButton"}},
        {"FreePlayCity 1", "one-player city, the older shop", {"OldShopButton"}},
        {"FreePlayCity 1", "one-player city race", {"CamarosButton", "RedButton", "MediumButton"}},
        {"FreePlayCity", "two-player city pickers", {}},
        {"FreePlayCity", "two-player city, kinds of car", {"P1CamarosButton", "P2ToonCarsButton"}},
        {"FreePlayCity", "two-player city, the older shops", {"skinselectpanel/P1Half/OldShopButton", "skinselectpanel/P2Half/OldShopButton"}},
        {"FreePlayCity", "two-player city race", {"P1CamarosButton", "P1RedButton", "P2ToonCarsButton", "P2Car3Button"}},
        {"Track1P1", "one-player race", {}},
        {"Track1P1", "one-player pause", {"P1PauseButton"}},
        {"Track1P1", "one-player options", {"P1PauseButton", "P1OptionsButton"}},
        {"Track1", "two-player race", {}},
        {"Track1", "two-player pause", {"P1PauseButton", "P2PauseButton"}},
        {"Track1", "two-player options", {"P1PauseButton", "P1OptionsButton", "P2PauseButton", "P2OptionsButton"}},
    };
    const TextMeasure measure;
    for (const Screen& s : screens) {
        for (const Vec2 shape : shapes) {
            SCOPED_TRACE(std::string(s.what) + " at " + std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
            Race race(s.scene);
            if (s.city_bought) race.engine.store().set_string("citymap", "true");
            platform::screen(race.engine).set_size(shape);
            race.run(0.1f);
            bool reached = true;
            for (const char* press : s.presses) {
                reached = reached && race.find(press).get<platform::Button>()->press();
                EXPECT_TRUE(reached) << press;
                race.run(0.04f);
            }
            EXPECT_EQ(layout_faults(race.frame(), shape, measure), std::vector<std::string>{});
        }
    }
}

// The main menu's settings: each setting's name reads at one size beside the others, whatever the
// shape of the screen.
TEST(MenuScreen, TheSettingsNamesReadAtOneSizeAtEveryShape) {
    const TextMeasure measure;
    for (const Vec2 shape : shapes) {
        SCOPED_TRACE(std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
        Race menu("Menu");
        platform::screen(menu.engine).set_size(shape);
        menu.run(0.1f);
        std::vector<float> sizes;
        for (const char* name : {"MenuPanel/MusicLabel", "MenuPanel/GraphicsLabel", "MenuPanel/GhostLabel"}) {
            const auto& label = *menu.find(name).get<platform::TextLabel>();
            sizes.push_back(label_text_size(menu.frame(), shape, label, measure));
            EXPECT_GT(sizes.back(), 0.0f) << name << " is not shown";
        }
        for (float size : sizes) EXPECT_NEAR(size, sizes.front(), 0.5f) << "Music " << sizes[0] << " px, Graphics " << sizes[1]
                                                                         << " px, Ghost car " << sizes[2] << " px";
    }
}

// A locked city on either picker: one text over its place says what is locked and how it opens,
// with nothing of the button beneath; once open, the button itself shows.
TEST(MenuScreen, TheLockedCityIsNamedByItsCoverAlone) {
    const std::pair<std::vector<const char*>, const char*> pickers[] = {
        {{"PlayButton", "OnePlayerButton", "P1SelectButton"}, "CityMap1"},
        {{"PlayButton", "TwoPlayersButton", "P1SelectButton", "P2SelectButton"}, "CityMap"},
    };
    for (const auto& [presses, city] : pickers) {
        for (const bool bought : {false, true}) {
            SCOPED_TRACE(std::string(city) + (bought ? " open" : " locked"));
            Race menu("Menu");
            if (bought) menu.engine.store().set_string("citymap", "true");
            menu.run(0.1f);
            for (const char* press : presses) {
                ASSERT_TRUE(menu.find(press).get<platform::Button>()->press()) << press;
                menu.run(0.04f);
            }
            std::vector<std::string> texts;
            bool button_drawn = false;
            for (const platform::CanvasView& view : menu.frame().canvases)
                for (const platform::Widget* w : view.widgets) {
                    if (w->object().name() == city) button_drawn = true;
                    if (const auto* label = dynamic_cast<const platform::TextLabel*>(w)) texts.push_back(label->text);
                }
            EXPECT_EQ(button_drawn, bought);
            const bool named = std::count(texts.begin(), texts.end(), "Free Play City\nLocked: buy it in the shop") == 1;
            EXPECT_EQ(named, !bought);
        }
    }
}

// A race's result panels at each shape, one player and two.
TEST(MenuScreen, NoTwoShownWidgetsOfAResultOverlapAtAnyShape) {
    const TextMeasure measure;
    for (const char* scene : {"Track1P1", "Track1"}) {
        for (const Vec2 shape : shapes) {
            SCOPED_TRACE(std::string(scene) + " at " + std::to_string(int(shape.x)) + "x" + std::to_string(int(shape.y)));
            Race race(scene);
            platform::screen(race.engine).set_size(shape);
            race.start();
            race.run(1.0f);  // GO has gone
            race::LapChecker& laps = *race.find("LapChecker").get<race::LapChecker>();
            laps.laps = laps.TotalLaps + 1;
            race.run(0.04f);
            EXPECT_EQ(layout_faults(race.frame(), shape, measure), std::vector<std::string>{}) << "first home";
            laps.lapsP2 = laps.TotalLaps + 1;
            race.run(3.0f);
            ASSERT_TRUE(race.find("P1WonPanel").active_self());
            EXPECT_EQ(layout_faults(race.frame(), shape, measure), std::vector<std::string>{}) << "the result";
        }
    }
}

// Each switch and list says what it is (a label beside it, on its row) and what it is set to: the
// graphics list names the level in force, whether kept from the store or just picked.
TEST(MenuScreen, EachControlSaysWhatItIsAndWhatItIsSetTo) {
    const Screen screens[] = {
        {"Menu", "main menu", {}},
        {"Track1P1", "one-player options", {"P1PauseButton", "P1OptionsButton"}},
        {"Track1", "two-player options", {"P1PauseButton", "P1OptionsButton", "P2PauseButton", "P2OptionsButton"}},
    };
    for (const Screen& s : screens) {
        SCOPED_TRACE(s.what);
        Race race(s.scene);
        race.run(0.1f);
        for (const char* press : s.presses) {
            ASSERT_TRUE(race.find(press).get<platform::Button>()->press()) << press;
            race.run(0.04f);
        }
        int controls = 0;
        for (const platform::CanvasView& view : race.frame().canvases)
            for (const platform::Widget* w : view.widgets) {
                if (!dynamic_cast<const platform::Toggle*>(w) && !dynamic_cast<const platform::Dropdown*>(w)) continue;
                ++controls;
                const bool named = std::any_of(view.widgets.begin(), view.widgets.end(), [w](const platform::Widget* l) {
                    const auto* label = dynamic_cast<const platform::TextLabel*>(l);
                    const float row = std::min(l->anchor_max.y, w->anchor_max.y) - std::max(l->anchor_min.y, w->anchor_min.y);
                    return label && !label->text.empty() && l->anchor_max.x <= w->anchor_min.x + 1e-4f &&
                           row >= 0.5f * (w->anchor_max.y - w->anchor_min.y);
                });
                EXPECT_TRUE(named) << w->object().path() << " has no label beside it";
            }
        EXPECT_GE(controls, 1);
    }

    Race menu("Menu", [](platform::Engine& e) { e.store().set_int("Graphics", 4); });
    menu.run(0.1f);
    auto& list = *menu.find("GraphicsDropdown").get<platform::Dropdown>();
    EXPECT_EQ(list.caption(), "Saved: " + platform::quality_presets()[4].name);
    list.set_value(2);
    menu.run(0.04f);
    EXPECT_EQ(list.caption(), platform::quality_presets()[2].name);
    EXPECT_EQ(platform::graphics_quality(menu.engine).level(), 2);
    list.set_value(0);
    menu.run(0.04f);
    EXPECT_EQ(list.caption(), "Saved: " + platform::quality_presets()[2].name) << "the level picked is the one kept";
}

}  // namespace
}  // namespace splitrace::scenes
