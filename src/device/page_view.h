// The browser page around the canvas: the viewport's size in CSS pixels, which the canvas fills at
// the device's pixel ratio, and the shape the game wants, which the page compares with the
// viewport's to ask the player to turn the phone. Outside the browser there is no page: no size,
// and nothing to tell. Main thread only.
#pragma once

#include <optional>

#include "platform/math.h"
#include "platform/screen.h"

namespace splitrace::device {

// The viewport's width and height in CSS pixels; none outside the browser.
std::optional<platform::Vec2> page_viewport();

// Tells the page which shape the game is laid out for (tall or wide).
void page_wants(platform::ScreenOrientation orientation);

}  // namespace splitrace::device
