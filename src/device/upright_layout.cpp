/*
 * Maps between a canvas as it is shown and an upright copy of it over the same viewport, so that
 * drawing and pointer positions can be worked out upright and turned afterwards.
 */
#include "device/upright_layout.h"

namespace splitrace::device {

UprightLayout::UprightLayout(const platform::CanvasTransform& transform, platform::Vec2 screen_size)
    : transform_(transform), upright_(transform), screen_size_(screen_size) {
    upright_.rotation = platform::CanvasRotation::Upright;
    top_left_ = upright_.to_pixels({0.0f, 1.0f}, screen_size);
    bottom_right_ = upright_.to_pixels({1.0f, 0.0f}, screen_size);
}

// Goes through canvas coordinates, which both transforms share: out of the turned one, into the
// upright one.
platform::Vec2 UprightLayout::laid_out(platform::Vec2 pixel) const {
    return upright_.to_pixels(transform_.from_pixels(pixel, screen_size_), screen_size_);
}

void UprightLayout::turn(ImDrawList& list, int first_vertex) const {
    if (transform_.rotation != platform::CanvasRotation::UpsideDown) return;
    const ImVec2 centre{(top_left_.x + bottom_right_.x) / 2, (top_left_.y + bottom_right_.y) / 2};
    for (int i = first_vertex; i < list.VtxBuffer.Size; ++i) {
        ImVec2& p = list.VtxBuffer[i].pos;
        // Mirroring through the centre is a half turn: about (50, 100), a vertex at (10, 20) lands
        // on (90, 180). A second pass would put it back, so a vertex must be turned once only.
        p = ImVec2(2 * centre.x - p.x, 2 * centre.y - p.y);
    }
}

}  // namespace splitrace::device
