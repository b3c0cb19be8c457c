// Keyboard and game pads for both seats, as axis sources beside the on-screen controls: player 1
// W/S throttle and brake, A/D steer, Left Shift handbrake, Space nitro, Escape pause; player 2 the
// arrow keys, Right Shift, Right Ctrl nitro, P pause. Game
// controllers take seats in the order they are plugged in: left stick steers, right trigger
// throttles, left trigger brakes, B handbrake, A nitro, Start pause. Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <vector>

#include "platform/input.h"
#include "platform/raw_input.h"

union SDL_Event;
typedef struct _SDL_GameController SDL_GameController;

namespace splitrace::device {

// A seat's one-shot actions; the window wires them to the scene's nitro and pause buttons.
enum class SeatAction { NitroPress, NitroRelease, Pause };

// SDL's key, or none for a key the game has no name for.
std::optional<platform::Key> key_from_scancode(int scancode);

class SeatControls : public platform::AxisSource {
public:
    using ActionHandler = std::function<void(int seat, SeatAction action)>;

    SeatControls(platform::RawInput& raw, ActionHandler on_action);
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

    platform::RawInput& raw_;
    ActionHandler on_action_;
    std::vector<Pad> pads_;  // seat order
};

}  // namespace splitrace::device
