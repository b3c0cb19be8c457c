#include "state/progress_keys.h"

#include <string>

#include "platform/settings_store.h"

namespace splitrace::state {

namespace {

// The coin shop's extra key for shop car n, where the older shop shares the plain one.
std::string_view shop_extra_key(int n) { return n == 1 ? keys::ShopCar1 : n == 2 ? keys::ShopCar2 : std::string_view(); }
std::string_view legacy_extra_key(int number) {
    return number == 1 ? keys::LegacyCar1 : number == 2 ? keys::LegacyCar2 : std::string_view();
}

// The empty-key test matters for numbers out of range: legacy_car_bought(9) asks whether "" holds
// "", and an absent string also reads "", so without the test that car would count as bought.
bool holds(const platform::SettingsStore& store, std::string_view key, std::string_view value) {
    return !key.empty() && store.get_string(key) == value;
}

}  // namespace

bool shop_car_bought(const platform::SettingsStore& store, int n) {
    return holds(store, shop_car_key(n), values::bought) || holds(store, shop_extra_key(n), values::bought);
}

bool legacy_car_bought(const platform::SettingsStore& store, int number) {
    const std::string_view key = legacy_car_key(number);
    return holds(store, key, key) || holds(store, legacy_extra_key(number), key);
}

bool city_map_bought(const platform::SettingsStore& store) { return holds(store, keys::citymap, values::bought); }

std::string_view shop_car_mark_key(const platform::SettingsStore& store, int n) {
    const std::string_view key = shop_car_key(n);
    if (key.empty()) return {};
    // If car1 already holds "car1", shop car 1 is recorded under ShopCar1; if it is absent or
    // "true", under car1 itself. Cars 3 to 7 have no extra key.
    const std::string_view extra = shop_extra_key(n);
    // The older shop's mark under the shared key stays; this purchase goes beside it.
    return !extra.empty() && holds(store, key, key) ? extra : key;
}

std::string_view legacy_car_mark_key(const platform::SettingsStore& store, int number) {
    const std::string_view key = legacy_car_key(number);
    if (key.empty()) return {};
    const std::string_view extra = legacy_extra_key(number);
    return !extra.empty() && holds(store, key, values::bought) ? extra : key;
}

}  // namespace splitrace::state
