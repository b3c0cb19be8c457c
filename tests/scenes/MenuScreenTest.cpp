// The menu as a player meets it on the screen: the loading overlay that stands between the track
// picker and the race, and how the panels are laid out.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/button.h"
#include "platform/widget.h"
#include "scenes/race_on_screen.h"

namespace splitrace::scenes {
namespace {

using platform::SceneObject;
using platform::Vec2;
using testing::Race;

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

}  // namespace
}  // namespace splitrace::scenes
