/*
 * Turns trigger entries at the gates into counts held on a LapChecker, the entering object's tag
 * choosing which player's pair of counters count_pass changes by reference.
 */
#include "race/Checkpoints.h"

#include "platform/collider.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "race/LapChecker.h"

namespace splitrace::race {

void Checkpoints::start() {
    // Without that object or its component the pointer is null, and trigger_enter then ignores
    // every entry.
    platform::SceneObject* holder = scene().find("LapChecker");
    LapChecker = holder ? holder->get<race::LapChecker>() : nullptr;
}

void Checkpoints::count_pass(int& passed, int& lap) const {
    // Only a gate numbered above the count counts, so repeats and wrong-way passes do nothing.
    if (passed >= CheckPointNumber) return;
    // Gates 1 to 4 in order take passed from 0 to 4; gate 5 then adds a lap and resets it, but at
    // 3 it changes nothing.
    if (CheckPointNumber != lap_gate) {
        ++passed;
    } else if (passed >= gates_before_lap) {
        ++lap;
        passed = 0;
    }
}

void Checkpoints::trigger_enter(platform::Collider& other) {
    if (!LapChecker) return;
    const std::string& tag = other.object().tag();
    if (tag == "player1") count_pass(LapChecker->CheckPointsPassed, LapChecker->laps);
    if (tag == "player2") count_pass(LapChecker->CheckPointsPassedP2, LapChecker->lapsP2);
    // No passes are kept for the bot, so the other gates do nothing for it.
    if (tag == "bot" && CheckPointNumber == lap_gate) ++LapChecker->lapsBot;
}

const platform::TypeInfo& Checkpoints::type_info() const {
    static const platform::TypeInfo info = platform::describe<Checkpoints>("Checkpoints")
                                               .field("LapChecker", &Checkpoints::LapChecker)
                                               .field("CheckPointNumber", &Checkpoints::CheckPointNumber);
    return info;
}

}  // namespace splitrace::race
