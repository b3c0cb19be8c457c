/*
 * Sells four cars against the stored coin balance and keeps the shop's buttons and offers in step
 * with the store. A click goes through buy(), which changes the store and hides the offer;
 * frame_tick() reads the same store again each frame, so a balance or mark changed elsewhere shows
 * up too. Cars are numbered from 1, while the price and pointer tables count from 0.
 */
#include "economy/ShopManager.h"

#include <string>

#include "platform/button.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "state/progress_keys.h"

namespace splitrace::economy {

namespace keys = state::keys;

void ShopManager::buy(int number) {
    if (state::legacy_car_bought(store(), number)) return;
    // Paid, marked and counted in one transaction, or not at all: too few coins, a failed write or
    // a kill midway leaves the balance and the car as they were, and a refused sale unlocks nothing.
    const platform::SettingsStore::KeyWrite record[] = {
        {state::legacy_car_mark_key(store(), number), state::legacy_car_key(number)},
        {keys::CarBought, number},
    };
    // The 0 is the lowest balance a sale may leave: 70 coins buy car 2 at 70 and leave 0, while 69
    // are refused and its offer stays.
    if (!store().add_int_and_write(keys::Coins, -prices[static_cast<std::size_t>(number - 1)], 0, record)) return;
    if (platform::SceneObject* o = offer(number)) o->set_active(false);
}

void ShopManager::frame_tick() {
    const int coins = store().get_int(keys::Coins);
    if (CoinsText) CoinsText->text = std::to_string(coins) + " Coins";
    // Only the balance counts here: 100 coins make cars 1 and 2 pressable (30 and 70) but not the
    // other two (150 and 500). Ownership is left to the next loop.
    for (int n = 1; n <= 4; ++n)
        if (platform::Button* b = button(n)) b->pressable = coins >= prices[static_cast<std::size_t>(n - 1)];
    for (int n = 1; n <= 4; ++n)
        if (platform::SceneObject* o = offer(n); o && state::legacy_car_bought(store(), n)) o->set_active(false);
}

// The number must be 1 to 4. A button not wired in the scene comes back null, so callers test the
// result.
platform::Button* ShopManager::button(int number) const {
    platform::Button* const all[] = {Car1, Car2, Bugatti, F1};
    return all[number - 1];
}

platform::SceneObject* ShopManager::offer(int number) const {
    platform::SceneObject* const all[] = {Car1Ob, Car2Ob, BugattiOb, F1Ob};
    return all[number - 1];
}

const platform::TypeInfo& ShopManager::type_info() const {
    using C = ShopManager;
    static const platform::TypeInfo info = platform::describe<C>("ShopManager")
                                               .field("CoinsText", &C::CoinsText)
                                               .field("Car1", &C::Car1)
                                               .field("Car2", &C::Car2)
                                               .field("Bugatti", &C::Bugatti)
                                               .field("F1", &C::F1)
                                               .field("Car1Ob", &C::Car1Ob)
                                               .field("Car2Ob", &C::Car2Ob)
                                               .field("BugattiOb", &C::BugattiOb)
                                               .field("F1Ob", &C::F1Ob)
                                               .operation("Car1Click", &C::Car1Click)
                                               .operation("Car2Click", &C::Car2Click)
                                               .operation("BugattiClick", &C::BugattiClick)
                                               .operation("F1Click", &C::F1Click);
    return info;
}

}  // namespace splitrace::economy
