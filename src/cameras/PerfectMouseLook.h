// Pointer look: turns the camera with the pointer's raw motion, smoothed and clamped, measured from a
// base orientation that takes up the camera's own whenever the pointer rests. `movement` tells the
// chase camera on the same object to keep the pointer's yaw rather than ease back behind the target.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace {

class PerfectMouseLook : public platform::Component {
public:
    // Total range of the offset in degrees: yaw (x) within +-x/2, pitch (y) within +-y/2; 360 or
    // more leaves that axis free.
    platform::Vec2 clampInDegrees{360.0f, 180.0f};
    platform::Vec2 sensitivity{2.0f, 2.0f};  // gain per axis
    platform::Vec2 smoothing{3.0f, 3.0f};    // 1: none; larger: slower to follow the pointer
    platform::Vec2 targetDirection{0.0f};    // base orientation, degrees: pitch x, yaw y
    bool movement = false;                   // true while the pointer moves

    // Degrees of pointer offset since the pointer last rested, and the smoothed motion per step.
    platform::Vec2 mouse_absolute() const { return _mouseAbsolute; }
    platform::Vec2 smooth_mouse() const { return _smoothMouse; }

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override;

private:
    void take_up_own_direction();

    platform::Vec2 _mouseAbsolute{0.0f};
    platform::Vec2 _smoothMouse{0.0f};
};

}  // namespace splitrace
