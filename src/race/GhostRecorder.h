// Records each player's car along every lap, at the physics rate, and keeps the race's fastest lap
// of either player as a ghost to store. It ticks after the race's LapTimer (the scene adds it later
// on the same object), so a sample's step into the lap is the timer's count. Reads poses only.
#pragma once

#include <array>

#include "platform/component.h"
#include "race/GhostLap.h"

namespace splitrace::race {

class LapTimer;

class GhostRecorder : public platform::Component {
public:
    race::LapTimer* Timer = nullptr;
    // Each player's car, or the holder whose first active child is the car being driven (its place
    // among the holder's children is the car index the ghost keeps); see driven_car.
    platform::SceneObject* Player1Car = nullptr;
    platform::SceneObject* Player2Car = nullptr;

    // The fastest lap completed in this race by either player, empty before the first.
    const GhostLap& best() const { return best_; }
    // Takes one sample of each player's car, as every physics step does: public for the benchmark.
    void sample();

    const platform::TypeInfo& type_info() const override;

protected:
    void physics_tick() override { sample(); }
    // The step that ends a race is the last: its lap is closed in the frame, as the timer closes it.
    void frame_tick() override { take(false); }

private:
    std::array<GhostLap, 2> laps_;  // the lap each player is driving
    GhostLap best_;
    std::array<std::size_t, 2> seen_laps_{};
    bool reserved_ = false;

    // Closes each lap the timer has closed; with `on_grid`, also records this step's sample.
    void take(bool on_grid);
};

// The car a seat drives: `holder` itself when it is a car (it carries its seat's tag), else the
// holder's first active child; null when none is active. `index` gets the child's place, 0 for a car.
platform::SceneObject* driven_car(platform::SceneObject* holder, int* index = nullptr);

}  // namespace splitrace::race
