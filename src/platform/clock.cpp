#include "platform/clock.h"

#include <algorithm>
#include <cmath>

namespace splitrace::platform {

int Clock::begin_frame(float seconds) {
    frame_time_ = seconds > 0.0f ? seconds : 0.0f;
    ++frame_count_;
    unscaled_time_ += frame_time_;
    const double scaled = static_cast<double>(frame_time_) * time_scale_;
    time_ += scaled;
    accumulator_ += scaled;
    // A tiny tolerance so that a 0.02 s frame always makes exactly one step despite rounding.
    // Counted in double and capped before the conversion, so an absurd time scale cannot overflow it.
    const double due = std::floor(accumulator_ / physics_step + 1e-6);
    int steps = due > max_steps_per_frame ? max_steps_per_frame + 1 : static_cast<int>(due);
    if (steps > max_steps_per_frame) {
        steps = max_steps_per_frame;
        accumulator_ = 0.0;
    } else {
        accumulator_ -= steps * static_cast<double>(physics_step);
        if (accumulator_ < 0.0) accumulator_ = 0.0;
    }
    return steps;
}

}  // namespace splitrace::platform

namespace splitrace::platform {

float Clock::step_fraction() const {
    return std::clamp(static_cast<float>(accumulator_ / physics_step), 0.0f, 0.99999f);
}

}  // namespace splitrace::platform
