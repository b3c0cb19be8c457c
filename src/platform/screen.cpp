/*
 * Holds an engine's orientation, drawable size and pixel ratio, and passes each orientation call
 * on to listeners. The size and ratio setters drop unusable values and keep the old ones, so
 * readers can divide by either.
 */
#include "platform/screen.h"

#include <cmath>
#include <memory>

#include "platform/engine.h"

namespace splitrace::platform {

std::string_view orientation_name(ScreenOrientation orientation) {
    switch (orientation) {
        case ScreenOrientation::Portrait: return "portrait";
        case ScreenOrientation::LandscapeLeft: return "landscape-left";
    }
    return "portrait";
}

std::optional<ScreenOrientation> orientation_from_name(std::string_view name) {
    if (name == "portrait") return ScreenOrientation::Portrait;
    if (name == "landscape-left") return ScreenOrientation::LandscapeLeft;
    return std::nullopt;
}

void Screen::set_orientation(ScreenOrientation orientation) {
    orientation_ = orientation;
    // The display turns with the phone; a window that reshapes reports its new size afterwards.
    const bool wide = size_.x > size_.y;
    // Swaps only when shape and orientation disagree: 720 by 1280 set to landscape-left becomes
    // 1280 by 720, and a repeat call leaves it so.
    if (wide != (orientation == ScreenOrientation::LandscapeLeft)) size_ = Vec2(size_.y, size_.x);
    // Copied: a listener may remove itself.
    const auto listeners = listeners_;
    // The size is turned before this, so a listener that reads it gets the new shape.
    for (const auto& [id, listener] : listeners) listener(orientation);
}

void Screen::set_size(Vec2 pixels) {
    if (std::isfinite(pixels.x) && std::isfinite(pixels.y) && pixels.x > 0.0f && pixels.y > 0.0f) size_ = pixels;
}

void Screen::set_pixel_ratio(float ratio) {
    if (std::isfinite(ratio) && ratio >= 0.125f) pixel_ratio_ = ratio;
}

int Screen::add_listener(Listener listener) {
    // Ids count up and are not reused, so removing an old id twice cannot drop a newer listener.
    listeners_.emplace_back(next_listener_id_, std::move(listener));
    return next_listener_id_++;
}

void Screen::remove_listener(int id) {
    std::erase_if(listeners_, [id](const auto& entry) { return entry.first == id; });
}

Screen& screen(Engine& engine) {
    if (Screen* found = engine.service<Screen>()) return *found;
    return engine.add_service(std::make_unique<Screen>());
}

}  // namespace splitrace::platform
