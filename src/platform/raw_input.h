// Raw keyboard, pointer and touch input, apart from the on-screen controls' named axes: which keys
// and pointer buttons are held, where the pointer is and how far it moved this frame, and which
// fingers are down where. Event driven, so tests and scripts feed it exactly as the window's event
// pump does (before each frame's input step): press and release calls, pointer moves, finger down,
// move and up. The left mouse button acts as one more finger (mouse_finger), so every touch control
// works with a mouse. Owned by the engine for the whole run; main thread only.
#pragma once

#include <array>
#include <optional>
#include <string_view>
#include <vector>

#include "platform/math.h"

namespace splitrace::platform {

enum class Key {
    A, B, C, D, E, F, G, H, I, J, K, L, M, N, O, P, Q, R, S, T, U, V, W, X, Y, Z,
    Num0, Num1, Num2, Num3, Num4, Num5, Num6, Num7, Num8, Num9,
    Left, Right, Up, Down,
    Space, Return, Escape, Tab, Backspace,
    LeftShift, RightShift, LeftCtrl, RightCtrl, LeftAlt, RightAlt,
    Count  // not a key: the number of keys
};

// "A", "7", "Left", "Space", "RightCtrl": the names scripts and input settings use.
std::string_view key_name(Key key);
std::optional<Key> key_from_name(std::string_view name);

// The keys that stand in for a seat's on-screen controls on a keyboard: player 1 W/S throttle and
// brake, A/D steer, Left Shift handbrake, Space nitro, Escape pause; player 2 the arrows, Right
// Shift, Right Ctrl and P.
struct SeatKeys {
    Key throttle, brake, left, right, handbrake, nitro, pause;
};
inline constexpr SeatKeys seat_keys[2] = {
    {Key::W, Key::S, Key::A, Key::D, Key::LeftShift, Key::Space, Key::Escape},
    {Key::Up, Key::Down, Key::Left, Key::Right, Key::RightShift, Key::RightCtrl, Key::P},
};
bool is_seat_key(Key key);

enum class PointerButton { Left, Right, Middle, Count };

enum class TouchPhase { Down, Move, Up };

// One finger event, in screen pixels (x right, y down from the top-left corner).
struct TouchEvent {
    int finger = 0;
    TouchPhase phase = TouchPhase::Down;
    Vec2 position{0.0f};
};

// A finger on the screen now.
struct Finger {
    int id = 0;
    Vec2 position{0.0f};  // screen pixels
    Vec2 down_at{0.0f};   // where it touched down
};

class RawInput {
public:
    // "Mouse X" and "Mouse Y" per pixel of pointer motion: a gentle default that the input
    // settings of a touch screen or a fast mouse may change.
    float pointer_axis_gain = 0.1f;

    // --- events. Pressing a held key, or releasing a free one, changes nothing.
    void press_key(Key key);
    void release_key(Key key);
    void press_button(PointerButton button);
    void release_button(PointerButton button);
    // The pointer went to `position` (pixels, x right, y down from the top-left corner); the step
    // counts as motion.
    void move_pointer_to(Vec2 position);
    // Raw motion without a position, as a captured mouse reports it; the position follows.
    void move_pointer_by(Vec2 delta);
    // Finger events. Ids are the device's (any int but mouse_finger); a down for a finger already
    // down counts as a move, a move or up for a finger not down is ignored.
    void touch_down(int finger, Vec2 position);
    void touch_move(int finger, Vec2 position);
    void touch_up(int finger, Vec2 position);
    // The finger the left mouse button acts as: down while the button is held, at the pointer.
    static constexpr int mouse_finger = -1;
    // Lets go of every key, button and finger (the window lost focus).
    void release_all();

    // --- state
    bool key_held(Key key) const;
    // The key went down before this frame began and after the frame before: true for one frame.
    bool key_pressed(Key key) const;
    // Any key or pointer button held, but the seat keys: they count as the touches they stand in
    // for, and a touch is no key.
    bool any_held() const;
    bool button_held(PointerButton button) const;
    Vec2 pointer_position() const { return position_; }
    // Pointer motion in pixels that arrived before this frame began; zero in a frame without motion.
    Vec2 pointer_delta() const { return delta_; }
    // The fingers down now, in the order they touched down.
    const std::vector<Finger>& fingers() const { return fingers_; }
    const Finger* finger(int id) const;
    // Finger events that arrived before this frame began, in order (mouse-finger ones included).
    const std::vector<TouchEvent>& touch_events() const { return events_; }

    // Raw axes, unsmoothed: "Horizontal" (D or right arrow +1, A or left arrow -1), "Vertical" (W or
    // up arrow +1, S or down arrow -1), "Mouse X" (pointer right positive) and "Mouse Y" (pointer up
    // positive), the last two this frame's motion times pointer_axis_gain. 0 for any other name.
    float axis(std::string_view name) const;

    // Engine side, at the start of each frame: the motion and finger events gathered since the last
    // frame become this frame's.
    void begin_frame();

private:
    void record(int finger, TouchPhase phase, Vec2 position);

    std::array<bool, static_cast<std::size_t>(Key::Count)> keys_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> pressed_{};
    std::array<bool, static_cast<std::size_t>(Key::Count)> pending_pressed_{};
    std::array<bool, static_cast<std::size_t>(PointerButton::Count)> buttons_{};
    Vec2 position_{0.0f};
    Vec2 pending_delta_{0.0f};
    Vec2 delta_{0.0f};
    std::vector<Finger> fingers_;
    std::vector<TouchEvent> pending_events_;
    std::vector<TouchEvent> events_;
};

}  // namespace splitrace::platform
