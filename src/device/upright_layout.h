// How ImGui draws on a turned canvas: laid out upright over the canvas's viewport, its vertices then
// turned about the viewport's centre; a pointer over it is turned back the same way before ImGui
// sees it. The race's canvases and the advert card in a player's half both draw so. Device side.
#pragma once

#include <imgui.h>

#include "platform/canvas.h"
#include "platform/math.h"

namespace splitrace::device {

class UprightLayout {
public:
    UprightLayout(const platform::CanvasTransform& transform, platform::Vec2 screen_size);

    // The canvas laid out upright, for mapping canvas points to where ImGui draws them.
    const platform::CanvasTransform& upright() const { return upright_; }
    // The viewport in screen pixels, y down.
    platform::Vec2 top_left() const { return top_left_; }
    platform::Vec2 bottom_right() const { return bottom_right_; }
    // Whether a screen pixel lies over the canvas, and where the upright layout has it.
    bool contains(platform::Vec2 pixel) const { return transform_.contains_pixel(pixel, screen_size_); }
    platform::Vec2 laid_out(platform::Vec2 pixel) const;
    // Turns what `list` drew from `first_vertex` on with the canvas; nothing for an upright one.
    void turn(ImDrawList& list, int first_vertex) const;

private:
    platform::CanvasTransform transform_;
    platform::CanvasTransform upright_;
    platform::Vec2 screen_size_;
    platform::Vec2 top_left_, bottom_right_;
};

}  // namespace splitrace::device
