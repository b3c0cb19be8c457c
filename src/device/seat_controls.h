// Keyboard and game pads for both seats, as axis sources beside the on-screen controls: the seat
// keys of platform::seat_keys (player 1 W/S throttle and brake, A/D steer, Left Shift handbrake,
// Space nitro, Escape pause; player 2 the arrow keys, Right Shift, Right Ctrl nitro, P pause). Game
// controllers take seats in the order they are plugged in: left stick steers, right trigger
// throttles, left trigger brakes, B handbrake, A nitro, Start pause. They stand in for the seat's
// on-screen driving controls and feed its axes only while those are shown; each seat has its own
// handbrake axis ("Jump", "Jump1"). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/input.h"
#include "platform/raw_input.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace splitrace::platform {
class Engine;
}

namespace splitrace::device {

// A seat's one-shot actions; the window wires them to the scene's nitro and pause buttons.
enum class SeatAction { NitroPress, NitroRelease, Pause };

// SDL's key, or none for a key the game has no name for.
std::optional<platform::Key> key_from_scancode(int scancode);

class SeatControls : public platform::AxisSource {
public:
    using ActionHandler = std::function<void(int seat, SeatAction action)>;

    SeatControls(platform::Engine& engine, ActionHandler on_action);
    ~SeatControls() override;
    SeatControls(const SeatControls&) = delete;
    SeatControls& operator=(const SeatControls&) = delete;

    // Key and pad events; true when the event was the seats' (pads plugged in or out included).
    bool handle(const SDL_Event& event);

    void feed_axes(platform::AxisFrame& frame) override;

private:
    struct Pad {
        SDL_GameController* controller;
        int instance;  // SDL's joystick instance id
    };

    // Per seat, whether its steering and its throttle controls are shown.
    struct Shown {
        bool horizontal[2] = {false, false};
        bool vertical[2] = {false, false};
    };
    Shown shown_controls() const;

    platform::Engine& engine_;
    platform::RawInput& raw_;
    ActionHandler on_action_;
    std::vector<Pad> pads_;  // seat order
};

}  // namespace splitrace::device
