/*
 * Turns press, move and touch calls into state that is read frame by frame. Held keys, buttons,
 * fingers and the pointer position change as soon as an event arrives, while key presses, motion
 * and touch events gather in pending copies until begin_frame hands them over. Finger changes,
 * those of the left mouse button included, go through record, which keeps the list of fingers and
 * the queue of events in step.
 */
#include "platform/raw_input.h"

#include <algorithm>
#include <cmath>

namespace splitrace::platform {

namespace {

// Indexed by the enum's value, so the order must match Key: Num0 is 26, and entry 26 is "0".
constexpr std::array<std::string_view, static_cast<std::size_t>(Key::Count)> key_names = {
    "A", "B", "C", "D", "E", "F", "G", "H", "I", "J", "K", "L", "M", "N", "O", "P", "Q", "R", "S",
    "T", "U", "V", "W", "X", "Y", "Z",
    "0", "1", "2", "3", "4", "5", "6", "7", "8", "9",
    "Left", "Right", "Up", "Down",
    "Space", "Return", "Escape", "Tab", "Backspace",
    "LeftShift", "RightShift", "LeftCtrl", "RightCtrl", "LeftAlt", "RightAlt",
};

std::size_t index(Key key) { return static_cast<std::size_t>(key); }
std::size_t index(PointerButton button) { return static_cast<std::size_t>(button); }
// A negative value turns into a huge index in the unsigned conversion, so this one comparison
// rejects both ends.
bool valid(Key key) { return index(key) < index(Key::Count); }
bool valid(PointerButton button) { return index(button) < index(PointerButton::Count); }

}  // namespace

std::string_view key_name(Key key) { return valid(key) ? key_names[index(key)] : std::string_view(); }

std::optional<Key> key_from_name(std::string_view name) {
    for (std::size_t i = 0; i < key_names.size(); ++i)
        if (key_names[i] == name) return static_cast<Key>(i);
    return std::nullopt;
}

void RawInput::press_key(Key key) {
    // A repeated press of a held key stops here, so holding a key counts as one press.
    if (!valid(key) || keys_[index(key)]) return;
    keys_[index(key)] = true;
    pending_pressed_[index(key)] = true;
}

void RawInput::release_key(Key key) {
    // The pending press stays set, so a key tapped and released between two frames still reads as
    // pressed for one frame.
    if (valid(key)) keys_[index(key)] = false;
}

void RawInput::press_button(PointerButton button) {
    if (!valid(button)) return;
    // Tests the old state, so it must run before the flag is set; a second press then records no
    // second Down.
    if (button == PointerButton::Left && !buttons_[index(button)]) record(mouse_finger, TouchPhase::Down, position_);
    buttons_[index(button)] = true;
}

void RawInput::release_button(PointerButton button) {
    if (!valid(button)) return;
    if (button == PointerButton::Left && buttons_[index(button)]) record(mouse_finger, TouchPhase::Up, position_);
    buttons_[index(button)] = false;
}

void RawInput::move_pointer_to(Vec2 position) {
    // Needs the old position, so it comes before the assignment. Moves from x 100 to 130 and then
    // 120 add 30 and -10, leaving 20.
    pending_delta_ += position - position_;
    position_ = position;
    if (button_held(PointerButton::Left)) record(mouse_finger, TouchPhase::Move, position_);
}

void RawInput::move_pointer_by(Vec2 delta) {
    pending_delta_ += delta;
    position_ += delta;
    if (button_held(PointerButton::Left)) record(mouse_finger, TouchPhase::Move, position_);
}

void RawInput::touch_down(int finger, Vec2 position) {
    if (finger != mouse_finger) record(finger, TouchPhase::Down, position);
}

void RawInput::touch_move(int finger, Vec2 position) {
    if (finger != mouse_finger) record(finger, TouchPhase::Move, position);
}

void RawInput::touch_up(int finger, Vec2 position) {
    if (finger != mouse_finger) record(finger, TouchPhase::Up, position);
}

void RawInput::record(int finger, TouchPhase phase, Vec2 position) {
    // A position that is not a number would reach every hit test; such an event is dropped.
    if (!std::isfinite(position.x) || !std::isfinite(position.y)) return;
    auto it = std::find_if(fingers_.begin(), fingers_.end(), [finger](const Finger& f) { return f.id == finger; });
    // The finger keeps its original down_at, and readers never see two Downs without an Up between
    // them.
    if (phase == TouchPhase::Down && it != fingers_.end()) phase = TouchPhase::Move;
    switch (phase) {
        case TouchPhase::Down:
            fingers_.push_back(Finger{finger, position, position});
            break;
        case TouchPhase::Move:
            // Returning here also skips the queue, so no event is sent for an unknown finger.
            if (it == fingers_.end()) return;
            it->position = position;
            break;
        case TouchPhase::Up:
            if (it == fingers_.end()) return;
            fingers_.erase(it);
            break;
    }
    pending_events_.push_back(TouchEvent{finger, phase, position});
}

const Finger* RawInput::finger(int id) const {
    // The pointer aims into fingers_, so it holds only until a finger is next added or removed.
    for (const Finger& f : fingers_)
        if (f.id == id) return &f;
    return nullptr;
}

void RawInput::release_all() {
    keys_.fill(false);
    buttons_.fill(false);
    // Copied: each lift removes its finger.
    const std::vector<Finger> down = fingers_;
    for (const Finger& f : down) record(f.id, TouchPhase::Up, f.position);
}

bool RawInput::key_held(Key key) const { return valid(key) && keys_[index(key)]; }

bool RawInput::key_pressed(Key key) const { return valid(key) && pressed_[index(key)]; }

bool is_seat_key(Key key) {
    for (const SeatKeys& k : seat_keys)
        for (const Key seat_key : {k.throttle, k.brake, k.left, k.right, k.handbrake, k.nitro, k.pause})
            if (key == seat_key) return true;
    return false;
}

bool RawInput::any_held() const {
    for (std::size_t i = 0; i < keys_.size(); ++i)
        if (keys_[i] && !is_seat_key(Key(int(i)))) return true;
    for (bool b : buttons_)
        if (b) return true;
    return false;
}

bool RawInput::button_held(PointerButton button) const { return valid(button) && buttons_[index(button)]; }

float RawInput::axis(std::string_view name) const {
    const auto pair = [this](Key plus, Key plus_alt, Key minus, Key minus_alt) {
        const bool up = key_held(plus) || key_held(plus_alt);
        const bool down = key_held(minus) || key_held(minus_alt);
        // Opposite keys cancel and doubled ones don't add up: D with Left gives 0, D with Right
        // gives 1.
        return static_cast<float>(up) - static_cast<float>(down);
    };
    if (name == "Horizontal") return pair(Key::D, Key::Right, Key::A, Key::Left);
    if (name == "Vertical") return pair(Key::W, Key::Up, Key::S, Key::Down);
    if (name == "Mouse X") return delta_.x * pointer_axis_gain;
    if (name == "Mouse Y") return -delta_.y * pointer_axis_gain;  // screen y grows downwards
    return 0.0f;
}

void RawInput::begin_frame() {
    pressed_ = pending_pressed_;
    pending_pressed_.fill(false);
    delta_ = pending_delta_;
    pending_delta_ = Vec2(0.0f);
    // The swap lets both vectors reuse their storage; the clear that follows drops the previous
    // frame's events, which would otherwise be delivered again.
    events_.swap(pending_events_);
    pending_events_.clear();
}

}  // namespace splitrace::platform
