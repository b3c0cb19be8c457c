// The screen's orientation. On a phone it turns the display; on the desktop the windowed build
// reshapes its window (portrait tall, landscape wide); headless it is only remembered, so tests
// and scripts can read it. One per engine, found or made by screen(engine). Main thread only.
#pragma once

#include <functional>
#include <optional>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/math.h"

namespace splitrace::platform {

class Engine;

enum class ScreenOrientation { Portrait, LandscapeLeft };

// "portrait" or "landscape-left", as scripts and logs write it.
std::string_view orientation_name(ScreenOrientation orientation);
std::optional<ScreenOrientation> orientation_from_name(std::string_view name);

class Screen {
public:
    using Listener = std::function<void(ScreenOrientation)>;

    ScreenOrientation orientation() const { return orientation_; }
    // Listeners hear every call, a repeat of the same orientation included: a window that the
    // user reshaped by hand is put back.
    void set_orientation(ScreenOrientation orientation);

    // The drawable size in pixels, which canvases and touches map against. The windowed build sets
    // it from its window; headless it is a phone's 720 by 1280, turned to lie wide in landscape.
    Vec2 size() const { return size_; }
    // Sizes of 0 or less, or not finite, are ignored.
    void set_size(Vec2 pixels);

    // Drawable pixels to a layout pixel: the browser's device pixel ratio (3 on many phones), 1 on
    // a desktop window and headless. Whatever has a size in pixels of its own (a text floor, a
    // rounding, a border) multiplies it by this, so a screen of the same layout pixels looks the
    // same at any density, only sharper. Ratios below 1/8, or not finite, are ignored.
    float pixel_ratio() const { return pixel_ratio_; }
    void set_pixel_ratio(float ratio);

    // The windowed build listens to reshape its window; the id removes the listener again.
    int add_listener(Listener listener);
    void remove_listener(int id);

private:
    // A phone game opens upright until a scene says otherwise.
    ScreenOrientation orientation_ = ScreenOrientation::Portrait;
    Vec2 size_{720.0f, 1280.0f};
    float pixel_ratio_ = 1.0f;
    int next_listener_id_ = 1;
    std::vector<std::pair<int, Listener>> listeners_;
};

// The engine's screen, added the first time anything asks for it.
Screen& screen(Engine& engine);

}  // namespace splitrace::platform
