/*
 * Turns recorded purchases into pressable picker buttons by asking the settings store again on
 * each frame tick. The counter pass and the per-car pass both end in unlock, which can only switch
 * a button on, so their order does not matter and unlocking the same car twice changes nothing.
 */
#include "economy/CarUnlockManager.h"

#include "platform/button.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::economy {

void CarUnlockManager::unlock(int number) {
    platform::Button* const pairs[][2] = {{Car1, Car1P2}, {Car2, Car2P2}, {Bugatti, BugattiP2}, {F1, F1P2}};
    // number is used unchecked as an index, so callers must keep it within 1 to 4, as both loops
    // below do.
    for (platform::Button* b : pairs[number - 1])
        if (b) b->pressable = true;
}

void CarUnlockManager::frame_tick() {
    // Exactly 1 to 4; any other count unlocks nothing.
    const int bought_last = store().get_int(state::keys::CarBought);
    if (bought_last >= 1 && bought_last <= 4)
        for (int n = 1; n <= bought_last; ++n) unlock(n);
    // A mark stands alone: with the counter at 1 and only car 4 marked, cars 1 and 4 unlock.
    for (int n = 1; n <= 4; ++n)
        if (state::legacy_car_bought(store(), n)) unlock(n);
}

const platform::TypeInfo& CarUnlockManager::type_info() const {
    using C = CarUnlockManager;
    static const platform::TypeInfo info = platform::describe<C>("CarUnlockManager")
                                               .field("Car1", &C::Car1)
                                               .field("Car1P2", &C::Car1P2)
                                               .field("Car2", &C::Car2)
                                               .field("Car2P2", &C::Car2P2)
                                               .field("Bugatti", &C::Bugatti)
                                               .field("BugattiP2", &C::BugattiP2)
                                               .field("F1", &C::F1)
                                               .field("F1P2", &C::F1P2);
    return info;
}

}  // namespace splitrace::economy
