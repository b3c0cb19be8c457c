// The touch router: fingers mapped through canvases (one of them turned) onto touch controls, held
// by several fingers at once, feeding axes and pressing buttons in the frame they arrive.
#include <gtest/gtest.h>

#include "platform/button.h"
#include "platform/canvas.h"
#include "platform/input.h"
#include "platform/raw_input.h"
#include "platform/touch_control.h"
#include "platform/touch_router.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// A portrait screen of 720 by 1280 split in two: the top half turned for the player across it.
// Each half has a steer-left control in its own bottom-left corner and a button beside it.
struct TwoHalves {
    testing::HeadlessScene game;
    TouchRouter& router = touch_router(game.engine());
    TouchControl* left[2] = {};
    Button* button[2] = {};
    int presses[2] = {}, releases[2] = {};

    TwoHalves() {
        const CanvasTransform halves[2] = {{{0, 0.5f}, {1, 1}, CanvasRotation::UpsideDown},
                                           {{0, 0}, {1, 0.5f}, CanvasRotation::Upright}};
        for (int seat = 0; seat < 2; ++seat) {
            SceneObject& half = game.add_object(seat == 0 ? "Top" : "Bottom");
            half.add<Canvas>()
                .set_viewport(halves[seat].viewport_min, halves[seat].viewport_max)
                .set_rotation(halves[seat].rotation);
            SceneObject& steer = half.add_child("SteerLeft");
            steer.add<Widget>().set_rect({0, 0}, {0.2f, 0.2f});
            left[seat] = &steer.add<TouchControl>(seat == 0 ? "Horizontal" : "Horizontal1", -1.0f);
            SceneObject& b = half.add_child("Button");
            button[seat] = &b.add<Button>("B");
            button[seat]->set_rect({0.3f, 0}, {0.5f, 0.2f});
            button[seat]->set_on_click([this, seat] { ++presses[seat]; });
            button[seat]->set_on_release([this, seat] { ++releases[seat]; });
            b.add<TouchControl>().presses_button(*button[seat]);
        }
    }
    RawInput& raw() { return game.engine().raw_input(); }
    float axis(const char* name) { return game.input().axis(name); }
};

TEST(TouchRouter, AFingerOnTheTurnedHalfReachesThatPlayersControlAtTheScreensOtherCorner) {
    TwoHalves t;
    // Player 1's bottom-left corner is the top-right of the screen, seen from across the phone.
    t.raw().touch_down(1, {700, 20});
    t.game.run_frames(1);
    EXPECT_EQ(t.router.held_by(1), t.left[0]);
    EXPECT_FLOAT_EQ(t.axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), 0.0f);
    // The screen's top-left corner is player 1's bottom right: nothing there.
    EXPECT_EQ(t.router.control_at({20, 20}), nullptr);
    // And player 2's control sits at the screen's bottom left, upright.
    EXPECT_EQ(t.router.control_at({20, 1260}), t.left[1]);
}

TEST(TouchRouter, TwoFingersOnTwoHalvesHoldBothControlsAtOnceUntilEachLifts) {
    TwoHalves t;
    t.raw().touch_down(1, {700, 20});
    t.raw().touch_down(2, {20, 1260});
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal"), -1.0f);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), -1.0f);
    t.raw().touch_up(1, {700, 20});
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal"), 0.0f);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), -1.0f);
    EXPECT_FALSE(t.left[0]->held());
    EXPECT_TRUE(t.left[1]->held());

    // A held control that goes away mid-scene lets its finger hold nothing, and the lift is harmless.
    t.left[1]->object().destroy();
    t.game.run_frames(1);
    EXPECT_EQ(t.router.held_by(2), nullptr);
    t.raw().touch_up(2, {20, 1260});
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), 0.0f);
}

TEST(TouchRouter, ButtonsPressOnTheFirstFingerAndReleaseOnTheLastEvenWhenHiddenMeanwhile) {
    TwoHalves t;
    const Vec2 bottom_button{216, 1260};  // canvas (0.3..0.5, 0..0.2) of the bottom half
    t.raw().touch_down(4, bottom_button);
    t.raw().touch_down(5, bottom_button + Vec2(10, 0));
    t.game.run_frames(1);
    EXPECT_EQ(t.presses[1], 1);
    t.button[1]->object().set_active(false);  // a nitro button hides when pressed
    t.raw().touch_up(4, bottom_button);
    t.game.run_frames(1);
    EXPECT_EQ(t.releases[1], 0);
    t.raw().touch_up(5, bottom_button);
    t.game.run_frames(1);
    EXPECT_EQ(t.releases[1], 1);

    // A hidden control cannot be touched; a button that cannot be pressed earns no release.
    t.raw().touch_down(6, bottom_button);
    t.game.run_frames(1);
    EXPECT_EQ(t.router.held_by(6), nullptr);
    t.raw().touch_up(6, bottom_button);
    t.button[1]->object().set_active(true);
    t.button[1]->pressable = false;
    t.raw().touch_down(7, bottom_button);
    t.raw().touch_up(7, bottom_button);
    t.game.run_frames(1);
    EXPECT_EQ(t.presses[1], 1);
    EXPECT_EQ(t.releases[1], 1);
}

TEST(TouchRouter, ATapShorterThanAFramePressesAndTheMouseTapsToo) {
    TwoHalves t;
    t.raw().touch_down(1, {216, 1260});
    t.raw().touch_up(1, {216, 1260});
    t.game.run_frames(1);
    EXPECT_EQ(t.presses[1], 1);
    EXPECT_EQ(t.releases[1], 1);
    t.raw().move_pointer_to({720 - 216, 20});  // player 1's button, from the screen's top
    t.raw().press_button(PointerButton::Left);
    t.game.run_frames(1);
    EXPECT_EQ(t.presses[0], 1);
    t.raw().release_button(PointerButton::Left);
    t.game.run_frames(1);
    EXPECT_EQ(t.releases[0], 1);
}

TEST(TouchRouter, AThumbSlidesBetweenControlsOfItsHalfButNotOntoTheOtherHalf) {
    TwoHalves t;
    t.raw().touch_down(1, {20, 1260});
    t.game.run_frames(1);
    t.raw().touch_move(1, {216, 1260});  // onto the button beside it
    t.game.run_frames(1);
    EXPECT_EQ(t.router.held_by(1), t.left[1]->object().scene().find("Bottom/Button")->get<TouchControl>());
    EXPECT_EQ(t.presses[1], 1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), 0.0f);
    t.raw().touch_move(1, {400, 900});  // onto nothing: the hold stays
    t.raw().touch_move(1, {700, 20});   // onto player 1's control: still this player's button
    t.game.run_frames(1);
    EXPECT_EQ(t.presses[1], 1);
    EXPECT_EQ(t.releases[1], 0);
    EXPECT_FALSE(t.left[0]->held());
}

TEST(TouchRouter, HeldControlsOfOneAxisAddUpAndAHiddenOneStopsFeeding) {
    TwoHalves t;
    SceneObject& right = t.game.find("Bottom").add_child("SteerRight");
    right.add<Widget>().set_rect({0.8f, 0}, {1, 0.2f});
    right.add<TouchControl>("Horizontal1", 1.0f);
    t.raw().touch_down(1, {20, 1260});
    t.raw().touch_down(2, {700, 1260});
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), 0.0f);  // both thumbs down: straight on
    t.raw().touch_up(2, {700, 1260});
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), -1.0f);
    t.left[1]->object().set_active(false);  // the countdown takes the controls away
    t.game.run_frames(1);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), 0.0f);
    // A script holding an axis gathers the input again mid-frame; the fingers' events stay handled.
    t.left[1]->object().set_active(true);
    t.game.input().hold_axis("Jump", 1.0f);
    EXPECT_FLOAT_EQ(t.axis("Horizontal1"), -1.0f);
}

TEST(TouchRouter, AnEventPumpedAtTheStartOfAFrameActsInThatFrame) {
    struct Pump : EngineService {
        void pump_events(Engine& engine) override {
            if (engine.clock().frame_count() == 2) engine.raw_input().touch_down(1, {20, 1260});
        }
    };
    struct Reader : Component {
        float seen = 0.0f;
        void physics_tick() override { seen = input().axis("Horizontal1"); }
    };
    TwoHalves t;
    t.game.engine().add_service(std::make_unique<Pump>());
    Reader& reader = t.game.add_object("Reader").add<Reader>();
    t.game.run_frames(2);
    EXPECT_FLOAT_EQ(reader.seen, 0.0f);
    t.game.run_frames(1);  // its pump brings the finger; its physics step already steers
    EXPECT_FLOAT_EQ(reader.seen, -1.0f);
}

}  // namespace
}  // namespace splitrace::platform
