/*
 * Turns SDL key and pad events into two seats' driving input. One-shot actions, nitro and pause,
 * leave through the on_action_ callback as soon as handle() sees their event. Steering, throttle,
 * brake and handbrake are polled instead: feed_axes() reads the held keys from the engine's raw
 * input and the pads' present state, and feeds an axis only where shown_controls() allows it. Both
 * paths share pads_, in which a pad's index is its seat, so plugging and unplugging decides who
 * drives.
 */
#include "device/seat_controls.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <optional>

#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/touch_control.h"

namespace splitrace::device {

using platform::Key;

// Letters and the digits 1 to 9 are mapped by offset, so Key must keep A to Z and Num1 to Num9 in
// unbroken runs: SDL_SCANCODE_C is 2 past SDL_SCANCODE_A and gives the Key 2 past Key::A. SDL
// places 0 after 9, which is why it has its own case.
std::optional<Key> key_from_scancode(int scancode) {
    if (scancode >= SDL_SCANCODE_A && scancode <= SDL_SCANCODE_Z) return Key(int(Key::A) + scancode - SDL_SCANCODE_A);
    if (scancode >= SDL_SCANCODE_1 && scancode <= SDL_SCANCODE_9) return Key(int(Key::Num1) + scancode - SDL_SCANCODE_1);
    switch (scancode) {
        case SDL_SCANCODE_0: return Key::Num0;
        case SDL_SCANCODE_LEFT: return Key::Left;
        case SDL_SCANCODE_RIGHT: return Key::Right;
        case SDL_SCANCODE_UP: return Key::Up;
        case SDL_SCANCODE_DOWN: return Key::Down;
        case SDL_SCANCODE_SPACE: return Key::Space;
        case SDL_SCANCODE_RETURN: return Key::Return;
        case SDL_SCANCODE_ESCAPE: return Key::Escape;
        case SDL_SCANCODE_TAB: return Key::Tab;
        case SDL_SCANCODE_BACKSPACE: return Key::Backspace;
        case SDL_SCANCODE_LSHIFT: return Key::LeftShift;
        case SDL_SCANCODE_RSHIFT: return Key::RightShift;
        case SDL_SCANCODE_LCTRL: return Key::LeftCtrl;
        case SDL_SCANCODE_RCTRL: return Key::RightCtrl;
        case SDL_SCANCODE_LALT: return Key::LeftAlt;
        case SDL_SCANCODE_RALT: return Key::RightAlt;
        default: return std::nullopt;
    }
}

namespace {

using platform::seat_keys;
// Each seat's axes, its handbrake its own.
struct SeatAxes {
    const char* horizontal;
    const char* vertical;
    const char* handbrake;
};
// Indexed by seat. shown_controls() compares the first two names with each touch control's axis,
// so they must match the names used in the scene.
constexpr SeatAxes seat_axes[2] = {{"Horizontal", "Vertical", "Jump"}, {"Horizontal1", "Vertical1", "Jump1"}};

constexpr float stick_dead_zone = 0.15f;

// Clamps because SDL's lowest value, -32768, would come out just below -1. What lies beyond the
// dead zone is stretched to the full range, so the output starts from 0 at its edge instead of
// jumping: a deflection of 0.575 gives (0.575 - 0.15) / 0.85 = 0.5, with the sign kept.
float stick(Sint16 raw) {
    const float v = std::clamp(float(raw) / 32767.0f, -1.0f, 1.0f);
    if (std::abs(v) < stick_dead_zone) return 0.0f;
    return std::copysign((std::abs(v) - stick_dead_zone) / (1.0f - stick_dead_zone), v);
}

}  // namespace

SeatControls::SeatControls(platform::Engine& engine, ActionHandler on_action)
    : engine_(engine), raw_(engine.raw_input()), on_action_(std::move(on_action)) {
    if (SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) != 0) return;  // no pads then; the keyboard still plays
    // Pads already plugged in arrive as "added" events with the first pump.
}

// The controllers are closed while the subsystem that owns them is still running.
SeatControls::~SeatControls() {
    for (const Pad& pad : pads_) SDL_GameControllerClose(pad.controller);
    SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

bool SeatControls::handle(const SDL_Event& event) {
    switch (event.type) {
        case SDL_KEYDOWN:
        case SDL_KEYUP: {
            // Auto-repeat would otherwise press nitro or toggle pause again and again while the
            // key is held.
            if (event.key.repeat) return false;
            const bool down = event.type == SDL_KEYDOWN;
            const auto key = key_from_scancode(event.key.keysym.scancode);
            if (!key) return false;
            for (int seat = 0; seat < 2; ++seat) {
                if (*key == seat_keys[seat].nitro)
                    return on_action_(seat, down ? SeatAction::NitroPress : SeatAction::NitroRelease), true;
                if (*key == seat_keys[seat].pause && down) return on_action_(seat, SeatAction::Pause), true;
            }
            // The driving keys end up here too: they have no event action, since feed_axes() reads
            // them as held keys.
            return false;
        }
        case SDL_CONTROLLERDEVICEADDED:
            // In an "added" event `which` is a device index, not an instance id, so the controller
            // has to be opened before its id can be known.
            if (SDL_GameController* c = SDL_GameControllerOpen(event.cdevice.which)) {
                const int id = SDL_JoystickInstanceID(SDL_GameControllerGetJoystick(c));
                if (std::none_of(pads_.begin(), pads_.end(), [id](const Pad& p) { return p.instance == id; }))
                    pads_.push_back({c, id});
                else
                    SDL_GameControllerClose(c);
            }
            return true;
        case SDL_CONTROLLERDEVICEREMOVED:
            // Here `which` is the instance id. Erasing moves later pads down a seat: when seat 0's
            // pad goes, seat 1's pad drives seat 0. The loop must stop there, as the iterator is
            // no longer valid.
            for (auto it = pads_.begin(); it != pads_.end(); ++it) {
                if (it->instance != event.cdevice.which) continue;
                SDL_GameControllerClose(it->controller);
                pads_.erase(it);
                break;
            }
            return true;
        case SDL_CONTROLLERBUTTONDOWN:
        case SDL_CONTROLLERBUTTONUP: {
            const bool down = event.type == SDL_CONTROLLERBUTTONDOWN;
            // A third pad stays in the list without a seat; its buttons do nothing until an
            // earlier pad is removed.
            for (std::size_t seat = 0; seat < pads_.size() && seat < 2; ++seat) {
                if (pads_[seat].instance != event.cbutton.which) continue;
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_A)
                    on_action_(int(seat), down ? SeatAction::NitroPress : SeatAction::NitroRelease);
                if (event.cbutton.button == SDL_CONTROLLER_BUTTON_START && down) on_action_(int(seat), SeatAction::Pause);
            }
            return true;
        }
        default:
            return false;
    }
}

// The keys and pads stand in for the seat's on-screen controls, so they drive only while those are
// shown: not during the countdown, nor once the seat has finished. A scene without any control of
// an axis (a test rig) leaves it to the keys.
SeatControls::Shown SeatControls::shown_controls() const {
    Shown shown;
    const platform::Scene* scene = engine_.scene();
    if (!scene) return shown;
    // Set for a control that exists even if hidden, which tells a hidden control (keys held back)
    // from a missing one (keys let through).
    bool any[2][2] = {};  // seat, then horizontal and vertical
    scene->for_each_object([&](const platform::SceneObject& o) {
        for (const platform::TouchControl* c : o.get_all<platform::TouchControl>())
            for (int seat = 0; seat < 2; ++seat) {
                const SeatAxes& a = seat_axes[seat];
                const int which = c->axis == a.horizontal ? 0 : c->axis == a.vertical ? 1 : -1;
                if (which < 0) continue;
                any[seat][which] = true;
                if (c->is_active_and_enabled()) (which ? shown.vertical : shown.horizontal)[seat] = true;
            }
    });
    for (int seat = 0; seat < 2; ++seat) {
        if (!any[seat][0]) shown.horizontal[seat] = true;
        if (!any[seat][1]) shown.vertical[seat] = true;
    }
    return shown;
}

// Keys give -1, 0 or 1, opposite keys cancelling out, and the pad replaces that value only when it
// is pushed further. With triggers at 1.0 and 0.4 the pad's vertical is 0.6, which wins over no
// key but not over a held throttle key. On a tie the key stays.
void SeatControls::feed_axes(platform::AxisFrame& frame) {
    std::optional<Shown> shown;  // looked up only while a key or pad drives
    for (int seat = 0; seat < 2; ++seat) {
        const platform::SeatKeys& k = seat_keys[seat];
        const SeatAxes& a = seat_axes[seat];
        auto held = [&](Key key) { return raw_.key_held(key) ? 1.0f : 0.0f; };
        float horizontal = held(k.right) - held(k.left);
        float vertical = held(k.throttle) - held(k.brake);
        float handbrake = held(k.handbrake);
        if (std::size_t(seat) < pads_.size()) {
            SDL_GameController* c = pads_[std::size_t(seat)].controller;
            const float steer = stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_LEFTX));
            const float throttle = std::max(0.0f, stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERRIGHT)));
            const float brake = std::max(0.0f, stick(SDL_GameControllerGetAxis(c, SDL_CONTROLLER_AXIS_TRIGGERLEFT)));
            if (std::abs(steer) > std::abs(horizontal)) horizontal = steer;
            if (std::abs(throttle - brake) > std::abs(vertical)) vertical = throttle - brake;
            if (SDL_GameControllerGetButton(c, SDL_CONTROLLER_BUTTON_B)) handbrake = 1.0f;
        }
        // Only what is pressed: an idle keyboard leaves the on-screen controls' values alone.
        if (horizontal == 0.0f && vertical == 0.0f && handbrake == 0.0f) continue;
        // Walking the scene's objects is done at most once per call, and the result serves both
        // seats.
        if (!shown) shown = shown_controls();
        if (horizontal != 0.0f && shown->horizontal[seat]) frame.feed(a.horizontal, horizontal);
        if (vertical != 0.0f && shown->vertical[seat]) frame.feed(a.vertical, vertical);
        // The handbrake is the driving keys' own, held back with the throttle's control.
        if (handbrake != 0.0f && shown->vertical[seat]) frame.feed(a.handbrake, handbrake);
    }
}

}  // namespace splitrace::device
