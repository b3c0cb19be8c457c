// Replays a stored ghost lap as a car of its own: no body, no collider, drawn see-through by the
// scene. It starts the lap at the countdown's go and again each time the leading player starts a
// lap, takes the pose the lap had that many steps in, and goes from view once its lap is done, until
// the next lap starts it again; it is hidden while the player's setting says so. Only moves its car.
#pragma once

#include "platform/component.h"
#include "race/GhostLap.h"

namespace splitrace::race {

class LapTimer;

class GhostPlayer : public platform::Component {
public:
    race::LapTimer* Timer = nullptr;
    platform::SceneObject* Car = nullptr;  // the see-through car it moves, shown and hidden
    bool Shown = true;                     // the player's setting; read from the store at the start
    GhostLap lap;                          // what the scene found stored; empty: no ghost

    // Steps into its lap the ghost stands at now, or -1 when its lap is done.
    int step() const { return step_; }
    // Moves the car to where the ghost stands now, as every physics step does: public for the benchmark.
    void follow();

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void physics_tick() override { follow(); }
    void frame_tick() override;

private:
    int step_ = 0;
};

}  // namespace splitrace::race
