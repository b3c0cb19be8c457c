/*
 * Maps points between canvas, screen fractions and pixels, and finds the canvas a widget belongs
 * to. The pixel mappings go through the fraction ones, so the half turn is handled in one pair of
 * functions and the y flip in the pixel step.
 */
#include "platform/canvas.h"

#include "platform/scene_object.h"
#include "platform/widget.h"

namespace splitrace::platform {

Vec2 CanvasTransform::to_screen_fraction(Vec2 canvas_point) const {
    // The half turn is its own inverse, so the way back uses the same formula: (0.25, 0.1) becomes
    // (0.75, 0.9).
    const Vec2 p = rotation == CanvasRotation::UpsideDown ? Vec2(1.0f) - canvas_point : canvas_point;
    return viewport_min + (viewport_max - viewport_min) * p;
}

Vec2 CanvasTransform::from_screen_fraction(Vec2 fraction) const {
    const Vec2 size = viewport_max - viewport_min;
    // An empty viewport has no inside: everything maps to its corner.
    const Vec2 p((size.x != 0.0f ? (fraction.x - viewport_min.x) / size.x : 0.0f),
                 (size.y != 0.0f ? (fraction.y - viewport_min.y) / size.y : 0.0f));
    return rotation == CanvasRotation::UpsideDown ? Vec2(1.0f) - p : p;
}

Vec2 CanvasTransform::to_pixels(Vec2 canvas_point, Vec2 screen_size) const {
    const Vec2 f = to_screen_fraction(canvas_point);
    // Pixels count y downwards, so fraction 0.75 on a 1000-pixel-high screen is pixel 250.
    return Vec2(f.x * screen_size.x, (1.0f - f.y) * screen_size.y);
}

Vec2 CanvasTransform::from_pixels(Vec2 pixels, Vec2 screen_size) const {
    const Vec2 f(screen_size.x > 0.0f ? pixels.x / screen_size.x : 0.0f,
                 screen_size.y > 0.0f ? 1.0f - pixels.y / screen_size.y : 0.0f);
    return from_screen_fraction(f);
}

bool CanvasTransform::contains_pixel(Vec2 pixels, Vec2 screen_size) const {
    if (screen_size.x <= 0.0f || screen_size.y <= 0.0f) return false;
    const Vec2 f(pixels.x / screen_size.x, 1.0f - pixels.y / screen_size.y);
    // Sorting the corners lets a viewport given with min and max swapped still contain its pixels.
    const Vec2 lo = glm::min(viewport_min, viewport_max), hi = glm::max(viewport_min, viewport_max);
    return f.x >= lo.x && f.x <= hi.x && f.y >= lo.y && f.y <= hi.y;
}

Vec4 CanvasTransform::pixel_rect(Vec2 screen_size) const {
    const Vec2 lo = glm::clamp(viewport_min, Vec2(0.0f), Vec2(1.0f)) * screen_size;
    const Vec2 hi = glm::clamp(viewport_max, Vec2(0.0f), Vec2(1.0f)) * screen_size;
    // A viewport wholly off the screen or with swapped corners gets size 0, not a negative one.
    const Vec2 size = glm::max(hi - lo, Vec2(0.0f));
    return Vec4(lo.x, lo.y, size.x, size.y);
}

float CanvasTransform::aspect(Vec2 screen_size) const {
    const Vec4 rect = pixel_rect(screen_size);
    // The top half of a 1080 by 1920 screen gives 1080 / 960 = 1.125; a half turn leaves that
    // unchanged.
    return rect.z > 0.0f && rect.w > 0.0f ? rect.z / rect.w : 1.0f;
}

const TypeInfo& Canvas::type_info() const {
    static const TypeInfo info = describe<Canvas>("Canvas").field("rotation", &Canvas::rotation, CanvasRotation::UpsideDown);
    return info;
}

const Canvas* canvas_of(const Widget& widget) { return widget.object().get_in_parent<Canvas>(); }

CanvasTransform canvas_transform_of(const Widget& widget) {
    const Canvas* canvas = canvas_of(widget);
    return canvas ? canvas->transform() : CanvasTransform{};
}

}  // namespace splitrace::platform
