// A checkpoint gate: a trigger volume across the track. Gates 1 to 4 in driving order count a
// player's passes; gate 5, on the start and finish line, turns four counted passes into a lap, and
// counts every bot entry as a lap. Cars are told apart by the tag of the entering collider's object.
#pragma once

#include "platform/component.h"

namespace splitrace::race {

class LapChecker;

class Checkpoints : public platform::Component {
public:
    static constexpr int gate_count = 5;                   // round a lap, the lap gate last
    static constexpr int lap_gate = gate_count;            // on the start and finish line
    static constexpr int gates_before_lap = lap_gate - 1;  // the passes a lap needs

    race::LapChecker* LapChecker = nullptr;  // found by name when the gate starts
    int CheckPointNumber = 0;

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void trigger_enter(platform::Collider& other) override;

private:
    void count_pass(int& passed, int& lap) const;
};

}  // namespace splitrace::race
