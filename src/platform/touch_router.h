// The touch router: each frame's input step maps every finger through the canvases to the touch
// control under it and feeds the held controls' axes, so two fingers on two halves of the screen
// drive two cars at once. A finger holds the control it touched down on until it lifts; sliding onto
// another control of the same canvas moves it there (a thumb rocking from steer left to steer
// right), sliding off onto nothing keeps the hold. Finger events are handled in order, once per
// frame, so a tap shorter than a frame still presses. One per engine, found or made by
// touch_router(engine); it joins the engine's input sources. Main thread only.
#pragma once

#include <map>
#include <vector>

#include "platform/engine.h"
#include "platform/input.h"
#include "platform/math.h"

namespace splitrace::platform {

class TouchControl;

class TouchRouter : public EngineService, public AxisSource {
public:
    explicit TouchRouter(Engine& engine);
    ~TouchRouter() override;
    TouchRouter(const TouchRouter&) = delete;
    TouchRouter& operator=(const TouchRouter&) = delete;

    // The shown control under a screen pixel, topmost (last in scene order) first; null for none.
    TouchControl* control_at(Vec2 pixels) const;
    // The control a finger holds, or null.
    TouchControl* held_by(int finger) const;

    void feed_axes(AxisFrame& frame) override;
    void scene_closing(Engine& engine, Scene& scene) override;
    void component_destroyed(Engine& engine, const Component& component) override;

private:
    void handle_events();
    TouchControl* control_at(Vec2 pixels, const std::vector<TouchControl*>& shown) const;
    void take(int finger, TouchControl* control);
    void let_go(int finger);
    std::vector<TouchControl*> shown_controls() const;

    Engine& engine_;
    std::map<int, TouchControl*> holds_;  // finger -> control
    long handled_frame_ = -1;
};

TouchRouter& touch_router(Engine& engine);

}  // namespace splitrace::platform
