// The desktop window over SDL2 with its OpenGL 3.3 core context. Its shape follows the orientation
// the game sets (portrait tall, landscape wide, at the same size), it may be resized by hand, and
// F11 toggles full screen. In the browser it is the page's canvas with a WebGL 2 context, as large
// as the viewport, whose shape is the phone's. Main thread only.
#pragma once

#include <memory>
#include <string>

#include "platform/math.h"
#include "platform/screen.h"

struct SDL_Window;

namespace splitrace::device {

struct WindowSettings {
    // The landscape shape; portrait swaps the two.
    int long_side = 1280;
    int short_side = 720;
    bool vsync = true;
    platform::ScreenOrientation orientation = platform::ScreenOrientation::Portrait;
};

class SdlWindow {
public:
    // Opens the window, or gives null and one line saying why (no display, no OpenGL 3.3).
    static std::unique_ptr<SdlWindow> open(const WindowSettings& settings, std::string& why);
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    SDL_Window* handle() const { return window_; }
    void* gl_context() const { return context_; }

    // Drawable size in pixels, which on a high-density screen may exceed the window's size.
    platform::Vec2 pixel_size() const;
    // The window's size in the pointer's units.
    platform::Vec2 size() const;
    // Drawable pixels to one of the window's units: the page's device pixel ratio in the browser,
    // 1 on most desktops.
    float pixel_ratio() const;

    void set_orientation(platform::ScreenOrientation orientation);
    void toggle_full_screen();
    // In the browser: sizes the window to the page's viewport when it has changed (a turned phone,
    // a resized tab); true when it did. Elsewhere nothing.
    bool follow_page();
    void swap();

private:
    SdlWindow() = default;

    SDL_Window* window_ = nullptr;
    void* context_ = nullptr;
    WindowSettings settings_;
    bool full_screen_ = false;
};

}  // namespace splitrace::device
