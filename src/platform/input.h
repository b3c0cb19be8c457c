// Named input axes, each in [-1, 1]: "Horizontal", "Vertical" and the handbrake "Jump" for player
// 1, "Horizontal1", "Vertical1" and "Jump1" for player 2. Values come from sources (held values set
// by tests and scripts, the autopilot, and later the keyboard, gamepads and touch controls); where
// several feed one axis the strongest wins. Owned by the engine; main thread only.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace splitrace::platform {

// The axes of one frame. An axis once named keeps its slot when cleared, so a frame that feeds the
// same axes as the last allocates nothing.
class AxisFrame {
public:
    // Keeps the value of larger magnitude when an axis is fed twice in one frame.
    void feed(std::string_view axis, float value);
    // Replaces whatever the axis held.
    void set(std::string_view axis, float value);
    void erase(std::string_view axis);
    float get(std::string_view axis) const;
    void clear();
    // Clears, then holds what `other` holds.
    void assign(const AxisFrame& other);

private:
    struct Axis {
        std::string name;
        float value = 0.0f;
        bool present = false;
    };
    Axis* find(std::string_view axis);
    const Axis* find(std::string_view axis) const;
    Axis& slot(std::string_view axis);
    std::vector<Axis> axes_;
};

class AxisSource {
public:
    virtual ~AxisSource() = default;
    // Called once per frame, before any hook reads an axis.
    virtual void feed_axes(AxisFrame& frame) = 0;
};

class Input {
public:
    // The value of `axis` this frame, 0 for an axis nobody feeds.
    float axis(std::string_view name) const { return current_.get(name); }

    // Held values stay until changed; `release_all` drops them.
    void hold_axis(std::string_view name, float value);
    void release_all() { held_.clear(); }

    // A source is not owned and must be removed before it dies.
    void add_source(AxisSource* source);
    void remove_source(AxisSource* source);

    // Engine side: gathers this frame's values from the held ones and every source.
    void update();

private:
    AxisFrame held_;
    AxisFrame current_;
    std::vector<AxisSource*> sources_;
};

}  // namespace splitrace::platform
