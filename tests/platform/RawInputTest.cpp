// Raw keyboard, pointer and finger input: held state from press and release events, pointer motion per
// frame, fingers and their events, and the raw axes built from them.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/raw_input.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// Each test feeds a RawInput with presses, moves and touches, closes that batch with begin_frame
// and reads back the result. Releases, the pointer position and the list of fingers answer at
// once, while pointer_delta and touch_events show what came in before the latest begin_frame. Most
// expectations therefore turn on whether a call stands before or after begin_frame.
TEST(RawInput, KeysAndButtonsAreHeldFromPressToRelease) {
    RawInput raw;
    EXPECT_FALSE(raw.key_held(Key::D));
    raw.press_key(Key::D);
    raw.press_key(Key::D);  // a repeat changes nothing
    raw.press_button(PointerButton::Left);
    raw.begin_frame();  // held state is not per frame
    EXPECT_TRUE(raw.key_held(Key::D));
    EXPECT_FALSE(raw.key_held(Key::A));
    EXPECT_TRUE(raw.button_held(PointerButton::Left));
    EXPECT_FALSE(raw.button_held(PointerButton::Right));
    // One release undoes both presses above: a key is held or not, and presses are not counted.
    raw.release_key(Key::D);
    raw.release_key(Key::W);  // never pressed
    EXPECT_FALSE(raw.key_held(Key::D));
    raw.press_key(Key::Space);
    // Left has been down since the start and gets no release of its own, so this one call has to
    // clear buttons as well as keys.
    raw.release_all();
    EXPECT_FALSE(raw.key_held(Key::Space));
    EXPECT_FALSE(raw.button_held(PointerButton::Left));
}

TEST(RawInput, KeyNamesRoundTrip) {
    // Walks the enum by number, so the keys must run from 0 without gaps and Count must stay last.
    // The round trip also keeps names distinct: two keys sharing one could not both come back.
    for (int i = 0; i < static_cast<int>(Key::Count); ++i) {
        const Key key = static_cast<Key>(i);
        const std::string_view name = key_name(key);
        ASSERT_FALSE(name.empty()) << i;
        EXPECT_EQ(key_from_name(name), key) << name;
    }
    EXPECT_EQ(key_from_name("RightCtrl"), Key::RightCtrl);
    EXPECT_EQ(key_from_name("7"), Key::Num7);
    EXPECT_EQ(key_from_name("d"), std::nullopt);  // names are exact
    EXPECT_EQ(key_from_name(""), std::nullopt);
}

TEST(RawInput, PointerMotionBeforeAFrameIsThatFramesDelta) {
    RawInput raw;
    // A new pointer starts at (0, 0), so this first move alone makes a delta of (100, 50).
    raw.move_pointer_to({100, 50});
    raw.begin_frame();
    raw.move_pointer_to({110, 40});
    raw.move_pointer_by({5, 5});
    EXPECT_EQ(raw.pointer_position(), Vec2(115, 45));
    EXPECT_EQ(raw.pointer_delta(), Vec2(100, 50));  // this frame's still, until the next begins
    raw.begin_frame();
    // Both kinds of move add up: (110 - 100) + 5 = 15 across and (40 - 50) + 5 = -5 down.
    EXPECT_EQ(raw.pointer_delta(), Vec2(15, -5));
    raw.begin_frame();
    EXPECT_EQ(raw.pointer_delta(), Vec2(0, 0));
    EXPECT_EQ(raw.pointer_position(), Vec2(115, 45));
}

TEST(RawInput, AxesFromKeysAndPointer) {
    struct Case {
        const char* what;
        std::vector<Key> held;
        Vec2 pointer_motion;
        const char* axis;
        float value;
    };
    // Pointer axes are a tenth of the frame's motion with y turned over, so 30 gives 3.0 and -20
    // gives 2.0. Keys for the same direction stop at 1. The unknown axis has a key and motion
    // behind it, so its 0 does not come from idle input.
    const Case cases[] = {
        {"D", {Key::D}, {}, "Horizontal", 1.0f},
        {"left arrow", {Key::Left}, {}, "Horizontal", -1.0f},
        {"A and D cancel", {Key::A, Key::D}, {}, "Horizontal", 0.0f},
        {"D and right arrow do not add", {Key::D, Key::Right}, {}, "Horizontal", 1.0f},
        {"W", {Key::W}, {}, "Vertical", 1.0f},
        {"down arrow", {Key::Down}, {}, "Vertical", -1.0f},
        {"S does not steer", {Key::S}, {}, "Horizontal", 0.0f},
        {"pointer right", {}, {30, 0}, "Mouse X", 3.0f},
        {"pointer up (screen y shrinks)", {}, {0, -20}, "Mouse Y", 2.0f},
        {"pointer down", {}, {0, 20}, "Mouse Y", -2.0f},
        {"unknown axis", {Key::D}, {30, 30}, "Mouse Z", 0.0f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RawInput raw;
        for (Key key : c.held) raw.press_key(key);
        raw.move_pointer_by(c.pointer_motion);
        // Pointer axes read the frame's delta, so the motion has to be closed into a frame before
        // axis is asked.
        raw.begin_frame();
        EXPECT_FLOAT_EQ(raw.axis(c.axis), c.value);
    }
}

TEST(RawInput, TheEngineStartsEachFramesPointerDelta) {
    testing::HeadlessScene scene;
    RawInput& raw = scene.engine().raw_input();
    raw.move_pointer_by({10, 0});
    // Nothing here calls begin_frame, so the engine must, and just once a frame: a second call
    // would already have emptied the delta read below.
    scene.run_frames(1);
    EXPECT_EQ(raw.pointer_delta(), Vec2(10, 0));
    EXPECT_FLOAT_EQ(raw.axis("Mouse X"), 1.0f);
    scene.run_frames(1);
    EXPECT_EQ(raw.pointer_delta(), Vec2(0, 0));
}

TEST(RawInput, FingersGoDownMoveAndLiftAndEachFrameSeesTheEventsBeforeIt) {
    RawInput raw;
    raw.touch_down(3, {10, 20});
    raw.touch_down(7, {500, 900});
    raw.touch_down(3, {12, 22});        // already down: a move
    raw.touch_move(9, {0, 0});          // never down: ignored
    raw.touch_up(8, {0, 0});            // likewise
    raw.touch_down(5, {NAN, 1});        // not a place on any screen: dropped
    raw.touch_down(RawInput::mouse_finger, {1, 1});  // the mouse's finger is the mouse's own
    ASSERT_EQ(raw.fingers().size(), 2u);
    EXPECT_EQ(raw.fingers()[0].id, 3);
    EXPECT_EQ(raw.fingers()[0].position, Vec2(12, 22));
    // down_at keeps the first landing place even after the repeated touch_down has moved the
    // finger to (12, 22).
    EXPECT_EQ(raw.fingers()[0].down_at, Vec2(10, 20));
    EXPECT_TRUE(raw.touch_events().empty());  // not this frame's until it begins
    raw.begin_frame();
    // Two Downs and the Move made from the repeated touch_down; the four ignored calls leave no
    // event.
    ASSERT_EQ(raw.touch_events().size(), 3u);
    EXPECT_EQ(raw.touch_events()[2].phase, TouchPhase::Move);
    // The finger leaves the list at once, but its Up event waits for the next begin_frame.
    raw.touch_up(3, {15, 25});
    EXPECT_EQ(raw.finger(3), nullptr);
    EXPECT_NE(raw.finger(7), nullptr);
    raw.begin_frame();
    ASSERT_EQ(raw.touch_events().size(), 1u);
    EXPECT_EQ(raw.touch_events()[0].phase, TouchPhase::Up);
    raw.begin_frame();
    EXPECT_TRUE(raw.touch_events().empty());

    // Focus lost: every finger still down lifts where it was.
    raw.release_all();
    EXPECT_TRUE(raw.fingers().empty());
    raw.begin_frame();
    // Only finger 7 was still down; finger 3 has had its Up and gets no second one.
    ASSERT_EQ(raw.touch_events().size(), 1u);
    EXPECT_EQ(raw.touch_events()[0].finger, 7);
    EXPECT_EQ(raw.touch_events()[0].position, Vec2(500, 900));
}

TEST(RawInput, TheLeftMouseButtonIsOneMoreFinger) {
    RawInput raw;
    raw.move_pointer_to({40, 50});  // no button: no finger
    raw.press_button(PointerButton::Right);
    EXPECT_TRUE(raw.fingers().empty());
    // The finger lands where the pointer already is, (40, 50), and pointer moves carry it from
    // then on.
    raw.press_button(PointerButton::Left);
    raw.move_pointer_by({10, 0});
    ASSERT_NE(raw.finger(RawInput::mouse_finger), nullptr);
    EXPECT_EQ(raw.finger(RawInput::mouse_finger)->position, Vec2(50, 50));
    raw.touch_up(RawInput::mouse_finger, {0, 0});  // only the button lifts it
    EXPECT_NE(raw.finger(RawInput::mouse_finger), nullptr);
    raw.release_button(PointerButton::Left);
    EXPECT_EQ(raw.finger(RawInput::mouse_finger), nullptr);
    raw.begin_frame();
    ASSERT_EQ(raw.touch_events().size(), 3u);
    EXPECT_EQ(raw.touch_events()[0].phase, TouchPhase::Down);
    // An event keeps the position of its own moment: the Down still says (40, 50) though the
    // finger had reached (50, 50) before the frame began.
    EXPECT_EQ(raw.touch_events()[0].position, Vec2(40, 50));
    EXPECT_EQ(raw.touch_events()[2].phase, TouchPhase::Up);
}

}  // namespace
}  // namespace splitrace::platform
