// Game time: the frame time, the one time scale of the whole game, and the fixed physics step. The
// engine owns one clock for the whole run; the time scale survives scene changes. Main thread only.
#pragma once

namespace splitrace::platform {

class Clock {
public:
    static constexpr float physics_step = 0.02f;  // seconds of game time per physics step
    static constexpr int max_steps_per_frame = 8;  // a long frame drops time rather than spiral

    float time_scale() const { return time_scale_; }
    void set_time_scale(float scale) { time_scale_ = scale > 0.0f ? scale : 0.0f; }

    // Seconds since the previous frame times the time scale; the physics step inside a physics
    // tick. 0 while the time scale is 0.
    float delta_time() const { return in_physics_step_ ? physics_step : frame_time_ * time_scale_; }
    // Seconds since the previous frame, unscaled.
    float unscaled_delta_time() const { return frame_time_; }
    // Scaled seconds since the run began; waiting routines count this.
    double time() const { return time_; }
    double unscaled_time() const { return unscaled_time_; }
    long frame_count() const { return frame_count_; }
    // How far this frame's time has got past the last physics step, in steps: [0, 1). Drawing
    // blends poses between the last two steps by it; the game never reads it.
    float step_fraction() const;

    // Engine side: starts a frame of `seconds` and says how many physics steps it calls for.
    int begin_frame(float seconds);
    void set_in_physics_step(bool inside) { in_physics_step_ = inside; }

private:
    float time_scale_ = 1.0f;
    float frame_time_ = 0.0f;
    double time_ = 0.0;
    double unscaled_time_ = 0.0;
    double accumulator_ = 0.0;
    long frame_count_ = 0;
    bool in_physics_step_ = false;
};

}  // namespace splitrace::platform
