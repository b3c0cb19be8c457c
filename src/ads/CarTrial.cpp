/*
 * Keeps one entry per store key for a borrowed car and puts the seat's own car back afterwards.
 * begin records the entry; begin_frame moves it on when the engine's scene pointer changes, first
 * naming the race, then ending the trial at a scene with another name.
 */
#include "ads/CarTrial.h"

#include <algorithm>
#include <memory>

#include "platform/scene.h"
#include "platform/settings_store.h"

namespace splitrace::ads {

CarTrial& CarTrial::of(platform::Engine& engine) {
    if (auto* trials = engine.service<CarTrial>()) return *trials;
    return engine.add_service(std::make_unique<CarTrial>());
}

void CarTrial::begin(platform::Engine& engine, std::string_view key, int car) {
    // Marks the open scene as seen, so the next begin_frame doesn't take the menu for the race.
    seen_ = engine.scene();
    auto it = std::find_if(trials_.begin(), trials_.end(), [&](const Trial& t) { return t.key == key; });
    if (it == trials_.end()) {
        trials_.push_back(Trial{std::string(key), engine.store().get_int(key), car, engine.scene(), {}});
        return;
    }
    // own stays as it was, since the key may already hold the first trial's car.
    it->car = car;
    it->granted_in = engine.scene();
    it->race.clear();
}

bool CarTrial::trying(std::string_view key) const {
    return std::any_of(trials_.begin(), trials_.end(), [&](const Trial& t) { return t.key == key; });
}

void CarTrial::begin_frame(platform::Engine& engine) {
    const platform::Scene* now = engine.scene();
    if (now == seen_ || now == nullptr) return;
    seen_ = now;
    std::erase_if(trials_, [&](Trial& t) {
        if (t.race.empty()) {
            t.race = now->name();  // the race the trial is for
            return false;
        }
        if (now->name() == t.race) return false;  // a restart of that race
        // Over: the seat gets its own car back, unless the player has chosen another since.
        if (engine.store().get_int(t.key) == t.car) engine.store().set_int(t.key, t.own);
        return true;
    });
}

}  // namespace splitrace::ads
