// The window layer's interface, all that the executable and the window module share: the window
// the executable is handed, what it asks for, and the module's one entry. Neither side owns it:
// the loader in app/ and the entry in device/ both include it, and it includes no header of either.
// Main thread only.
#pragma once

#include <filesystem>
#include <string>

#include "platform/math.h"
#include "platform/raw_input.h"

namespace splitrace::platform {
class Engine;
}

namespace splitrace::window {

struct WindowRequest {
    int long_side = 1280;  // px, the landscape shape; portrait turns it
    int short_side = 720;  // px
    bool vsync = true;
    bool sound = true;
};

// An open window. The engine owns the window's service; this handle only reaches it, and goes
// before the engine does.
class GameWindow {
public:
    virtual ~GameWindow() = default;
    // Redraws the current frame and writes it as a PNG; a one-line fault, empty when written.
    virtual std::string screenshot(const std::filesystem::path& file) = 0;
    // A finger event as a touch screen sends it, at screen pixels; it acts in the next frame.
    virtual void push_touch(int finger, platform::TouchPhase phase, platform::Vec2 pixels) = 0;
    // A key pressed and let go, by SDL's name for it ("Escape", "P"), as a keyboard sends it; it
    // acts in the next frame. A one-line fault (no key of that name), empty when pushed.
    virtual std::string push_key(const std::string& name) = 0;
    // Frames shown no faster than one per `seconds` of wall clock (0: flat out).
    virtual void pace_to(double seconds) = 0;
    // "4.10 ms a frame (median), 6.30 ms (p95)", from one shown frame to the next.
    virtual std::string frame_summary() const = 0;
    // Why there is no sound; empty when there is.
    virtual std::string sound_fault() const = 0;
};

// The module's one entry, looked up by this name: a new handle to the window it opened on
// `engine`, or null and one line in `why` (no display, no OpenGL 3.3). The number goes up whenever
// anything in this header changes, so a module left from another version is refused by name.
using OpenWindowEntry = GameWindow*(platform::Engine& engine, const WindowRequest& request, std::string& why);
inline constexpr const char* open_window_entry = "splitrace_open_window_v2";
inline constexpr const char* window_module_file = "splitrace-window.so";

}  // namespace splitrace::window
