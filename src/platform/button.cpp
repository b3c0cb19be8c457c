/*
 * Decides whether a press counts, runs the wired handlers and tracks the hold between press and
 * release. A press passes through can_press, which walks the scene for a covering widget, and then
 * needs a click handler; only after both is the hold set. Release looks at the hold alone.
 * bind_button fills the click handler from the target's reflection table.
 */
#include "platform/button.h"

#include <stdexcept>

#include "platform/canvas.h"
#include "platform/log.h"
#include "platform/scene.h"
#include "platform/scene_object.h"

namespace splitrace::platform {

bool Button::can_press() const { return pressable && is_active_and_enabled() && !covered_by(); }

const Widget* Button::covered_by() const {
    // Compared on the screen, since the cover may lie on another canvas than the button.
    const Vec2 centre = canvas_transform_of(*this).to_screen_fraction((anchor_min + anchor_max) * 0.5f);
    bool after = false;  // only what is drawn after the button lies over it
    const Widget* cover = nullptr;
    scene().for_each_object([&](SceneObject& o) {
        // Returning ends the visit of one object, not the walk, so the first cover found is kept
        // by skipping the rest.
        if (cover) return;
        if (&o == &object()) {
            after = true;
            return;
        }
        if (!after || !o.active_in_hierarchy()) return;
        for (const Widget* w : o.get_all<Widget>()) {
            if (!w->blocks_presses || !w->enabled()) continue;
            // Each widget is tested in its own canvas's coordinates. A screen centre of (0.3,
            // 0.75) on an upside-down canvas over the top half becomes (0.7, 0.5), which a panel
            // spanning 0.6 to 0.8 across and 0.4 to 0.6 up covers.
            const Vec2 at = canvas_transform_of(*w).from_screen_fraction(centre);
            if (at.x >= w->anchor_min.x && at.x <= w->anchor_max.x && at.y >= w->anchor_min.y && at.y <= w->anchor_max.y) {
                cover = w;
                return;
            }
        }
    });
    return cover;
}

bool Button::press() {
    if (!can_press()) return false;
    if (!on_click_) {
        log().write("button " + object().path() + " has no handler: the press does nothing");
        return false;
    }
    // Set before the handler runs, so a release made from inside it finds the hold and ends it.
    held_ = true;
    on_click_();
    return true;
}

bool Button::release() {
    if (!held_) return false;
    // Cleared first, so a release called again from the handler returns false instead of
    // recursing.
    held_ = false;
    if (on_release_) on_release_();
    return true;
}

const TypeInfo& Button::type_info() const {
    static const TypeInfo info =
        describe<Button>("Button").field("text", &Button::text).field("interactable", &Button::pressable);
    return info;
}

void bind_button(Button& button, Component& target, std::string_view operation, OperationArg arg) {
    const ArgKind kind = std::holds_alternative<std::string>(arg) ? ArgKind::String
                         : std::holds_alternative<int>(arg)       ? ArgKind::Int
                                                                  : ArgKind::None;
    // A wiring mistake fails when the scene is built, not as a silent default argument at the press.
    const OperationInfo* op = target.type_info().find_operation(operation, kind);
    if (!op || op->arg != kind) {
        throw std::logic_error("button " + button.object().name() + ": " + target.type_info().name() +
                               " has no operation " + std::string(operation) +
                               (kind == ArgKind::None ? std::string(" without an argument")
                                                      : " taking " + std::string(kind_name(kind)) + " argument"));
    }
    // The target is held by reference and must outlive this handler; the call and its argument are
    // stored in the closure.
    button.set_on_click([&target, call = op->call, arg = std::move(arg)] { call(target, arg); });
}

}  // namespace splitrace::platform
