/*
 * Adds one object offset to both anchors on every call, so moving keeps the size.
 */
#include "platform/widget.h"

#include "platform/scene_object.h"

namespace splitrace::platform {

namespace {
Vec2 shift_of(const Widget& w) {
    const Vec3 p = w.object().position();
    // Drops z, so depth never shifts a widget.
    return {p.x, p.y};
}
}  // namespace

Vec2 Widget::shown_min() const { return anchor_min + shift_of(*this); }
Vec2 Widget::shown_max() const { return anchor_max + shift_of(*this); }

}  // namespace splitrace::platform
