#include "platform/touch_router.h"

#include <algorithm>
#include <memory>
#include <string>

#include "platform/canvas.h"
#include "platform/raw_input.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/screen.h"
#include "platform/touch_control.h"
#include "platform/widget.h"

namespace splitrace::platform {

namespace {

bool hit(const TouchControl& control, Vec2 pixels, Vec2 screen_size) {
    const Widget* widget = control.object().get<Widget>();
    if (!widget) return false;
    const CanvasTransform canvas = canvas_transform_of(*widget);
    if (!canvas.contains_pixel(pixels, screen_size)) return false;
    const Vec2 p = canvas.from_pixels(pixels, screen_size);
    const Vec2 lo = glm::min(widget->anchor_min, widget->anchor_max), hi = glm::max(widget->anchor_min, widget->anchor_max);
    return p.x >= lo.x && p.x <= hi.x && p.y >= lo.y && p.y <= hi.y;
}

const Canvas* canvas_of_control(const TouchControl& control) {
    const Widget* widget = control.object().get<Widget>();
    return widget ? canvas_of(*widget) : nullptr;
}

}  // namespace

TouchRouter::TouchRouter(Engine& engine) : engine_(engine) { engine_.input().add_source(this); }

TouchRouter::~TouchRouter() { engine_.input().remove_source(this); }

std::vector<TouchControl*> TouchRouter::shown_controls() const {
    std::vector<TouchControl*> shown;
    Scene* scene = engine_.scene();
    if (!scene) return shown;
    scene->for_each_object([&](SceneObject& o) {
        if (!o.active_in_hierarchy()) return;
        for (TouchControl* c : o.get_all<TouchControl>())
            if (c->enabled()) shown.push_back(c);
    });
    return shown;
}

TouchControl* TouchRouter::control_at(Vec2 pixels) const { return control_at(pixels, shown_controls()); }

TouchControl* TouchRouter::control_at(Vec2 pixels, const std::vector<TouchControl*>& shown) const {
    const Vec2 size = screen(engine_).size();
    for (auto it = shown.rbegin(); it != shown.rend(); ++it)
        // A press earlier in the frame may have hidden it (the nitro button hides itself).
        if ((*it)->is_active_and_enabled() && hit(**it, pixels, size)) return *it;
    return nullptr;
}

TouchControl* TouchRouter::held_by(int finger) const {
    auto it = holds_.find(finger);
    return it == holds_.end() ? nullptr : it->second;
}

void TouchRouter::take(int finger, TouchControl* control) {
    if (held_by(finger) == control) return;
    let_go(finger);
    if (!control) return;
    holds_[finger] = control;
    if (control->fingers_++ == 0 && control->on_press) control->on_press();
}

void TouchRouter::let_go(int finger) {
    auto it = holds_.find(finger);
    if (it == holds_.end()) return;
    TouchControl* control = it->second;
    holds_.erase(it);
    if (--control->fingers_ == 0 && control->on_release) control->on_release();
}

void TouchRouter::handle_events() {
    const RawInput& raw = engine_.raw_input();
    // Looked up once a frame: a finger moving reports many times a frame.
    const std::vector<TouchControl*> shown = shown_controls();
    for (const TouchEvent& e : raw.touch_events()) {
        switch (e.phase) {
            case TouchPhase::Down:
                take(e.finger, control_at(e.position, shown));
                break;
            case TouchPhase::Move: {
                // A thumb rocking between neighbouring controls of its own canvas moves its hold;
                // sliding off onto nothing, or onto the other player's half, keeps it.
                TouchControl* under = control_at(e.position, shown);
                TouchControl* held = held_by(e.finger);
                if (under && under != held && (!held || canvas_of_control(*under) == canvas_of_control(*held)))
                    take(e.finger, under);
                break;
            }
            case TouchPhase::Up:
                let_go(e.finger);
                break;
        }
    }
}

void TouchRouter::feed_axes(AxisFrame& frame) {
    // The input step may be gathered more than once in a frame (a script holding an axis); the
    // frame's finger events are handled the first time only.
    if (const long now = engine_.clock().frame_count(); now != handled_frame_) {
        handled_frame_ = now;
        if (!engine_.raw_input().touch_events().empty()) handle_events();
    }
    if (holds_.empty()) return;
    std::map<std::string, float, std::less<>> sums;
    std::vector<const TouchControl*> counted;
    for (const auto& [finger, control] : holds_) {
        if (control->axis.empty() || !control->is_active_and_enabled()) continue;
        if (std::find(counted.begin(), counted.end(), control) != counted.end()) continue;  // two fingers, one control
        counted.push_back(control);
        sums[control->axis] += control->value;
    }
    for (const auto& [axis, sum] : sums) frame.feed(axis, std::clamp(sum, -1.0f, 1.0f));
}

void TouchRouter::scene_closing(Engine&, Scene&) {
    // The controls go with their scene; the fingers stay down but hold nothing until they lift.
    holds_.clear();
}

void TouchRouter::component_destroyed(Engine&, const Component& component) {
    std::erase_if(holds_, [&](const auto& entry) { return entry.second == &component; });
}

TouchRouter& touch_router(Engine& engine) {
    if (TouchRouter* found = engine.service<TouchRouter>()) return *found;
    return engine.add_service(std::make_unique<TouchRouter>(engine));
}

}  // namespace splitrace::platform
