// A press reaches a button only when a player could touch it: pressable, shown, and not under a
// shown blocking panel drawn after it.
#include <gtest/gtest.h>

#include "platform/button.h"
#include "platform/text_label.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

TEST(Button, APanelThatBlocksPressesTakesThemOnlyWhileShownOverTheButtonsCentre) {
    struct Case {
        const char* what;
        bool blocks;
        bool shown;
        bool after;      // added after the button, so drawn over it
        // The last row starts its panel at x 0.61, just past the button's right edge at 0.6, so it
        // is drawn later and blocks presses yet does not cover the button's centre at (0.5, 0.5).
        Vec2 min, max;   // the panel's rectangle; the button covers (0.4, 0.4) to (0.6, 0.6)
        bool pressed;
    };
    const Case cases[] = {
        {"a lock panel over the button", true, true, true, {0.4f, 0.4f}, {0.6f, 0.6f}, false},
        {"a full-screen cover", true, true, true, {0.0f, 0.0f}, {1.0f, 1.0f}, false},
        {"the lock panel hidden", true, false, true, {0.4f, 0.4f}, {0.6f, 0.6f}, true},
        {"a label that does not block", false, true, true, {0.4f, 0.4f}, {0.6f, 0.6f}, true},
        {"a panel drawn under the button", true, true, false, {0.0f, 0.0f}, {1.0f, 1.0f}, true},
        {"a panel beside the button", true, true, true, {0.61f, 0.4f}, {0.9f, 0.6f}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::HeadlessScene game;
        SceneObject& canvas = game.add_object("Canvas");
        // Called once per row, either before or after the button is added. Both are children of
        // the same canvas, so the order of adding them decides which is drawn on top.
        auto add_panel = [&] {
            auto& panel = canvas.add_child("Lock").add<TextLabel>("Locked");
            panel.set_rect(c.min, c.max);
            panel.blocks_presses = c.blocks;
            panel.object().set_active(c.shown);
        };
        if (!c.after) add_panel();
        auto& button = canvas.add_child("City").add<Button>("City");
        button.set_rect({0.4f, 0.4f}, {0.6f, 0.6f});
        int presses = 0;
        button.set_on_click([&presses] { ++presses; });
        if (c.after) add_panel();
        game.run_frames(1);
        // The return value tells whether the press got through, and the count below checks that
        // the click handler ran exactly then: once when it did, not at all when the panel took it.
        EXPECT_EQ(button.press(), c.pressed);
        EXPECT_EQ(presses, c.pressed ? 1 : 0);
        EXPECT_TRUE(button.pressable) << "the flag is the button's own; the cover does not change it";
    }
}

TEST(Button, ButtonsOnABlockingPanelAreDrawnOverItAndTakePresses) {
    testing::HeadlessScene game;
    // The blocking widget is the button's parent here, not a sibling added later. A child is drawn
    // after its parent, so the button lies on top of the cover and the cover must not take its
    // presses.
    auto& cover = game.add_object("Shop").add<Widget>();
    cover.blocks_presses = true;
    auto& back = cover.object().add_child("Back").add<Button>("Back");
    back.set_rect({0.05f, 0.02f}, {0.35f, 0.08f});
    back.set_on_click([] {});
    game.run_frames(1);
    EXPECT_TRUE(back.press());
    // A null result means no panel is in the way, so the cover does not count as covering its own
    // child.
    EXPECT_EQ(back.covered_by(), nullptr);
}

}  // namespace
}  // namespace splitrace::platform
