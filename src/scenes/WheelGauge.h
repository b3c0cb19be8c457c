// A test rig's read-out of one car for scenario scripts: how many wheels touch the ground, how far the
// car has come from where the gauge first saw it, how upright it stands and how fast its wheels and
// engine turn. It only reads; the rig scene sets `Car` and nothing else writes to the car through it.
#pragma once

#include "platform/component.h"
#include "platform/math.h"

namespace splitrace::scenes {

class WheelGauge : public platform::Component {
public:
    // The car read, or a car holder whose first active child with a body is. Set by the scene.
    platform::SceneObject* Car = nullptr;

    // --- read-outs, refreshed every physics step and every frame
    int wheelsGrounded = 0;
    float metresMoved = 0.0f;      // straight-line distance from the car's first pose the gauge saw
    float upright = 1.0f;          // the car's up axis against the world's: 1 level, 0 on its side
    float speedKmh = 0.0f;         // of the body, either way
    float engineRpm = 0.0f;        // what the car's drive reports; 0 for a car without one
    float fastestWheelRpm = 0.0f;  // the fastest-turning wheel, either way
    float peakWheelRpm = 0.0f;     // the most fastestWheelRpm has read since the car was first seen

    const platform::TypeInfo& type_info() const override;

protected:
    void physics_tick() override;
    void frame_tick() override;

private:
    void measure();
    platform::SceneObject* read_ = nullptr;  // the car the read-outs are of
    platform::Vec3 first_position_{0.0f};
};

}  // namespace splitrace::scenes
