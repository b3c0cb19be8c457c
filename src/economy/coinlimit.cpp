/*
 * Pulls the stored balance back into range on each frame tick, writing only when the value
 * actually changes.
 */
#include "economy/coinlimit.h"

#include <algorithm>
#include <string>

#include "platform/log.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::economy {

void coinlimit::frame_tick() {
    const int coins = store().get_int(state::keys::Coins);
    // A negative MaxCoins counts as 0, since std::clamp needs its lower bound not to exceed the
    // upper one. With the default, 1000250 becomes 1000000 and -5 becomes 0.
    const int ceiling = std::max(0, MaxCoins);
    const int fair = std::clamp(coins, 0, ceiling);
    if (fair == coins) return;
    store().set_int(state::keys::Coins, fair);
    if (logged_) return;
    logged_ = true;
    log().write("Coins: a balance of " + std::to_string(coins) + " is out of range (0 to " + std::to_string(ceiling) +
                "); set to " + std::to_string(fair));
}

const platform::TypeInfo& coinlimit::type_info() const {
    static const platform::TypeInfo info = platform::describe<coinlimit>("coinlimit").field("MaxCoins", &coinlimit::MaxCoins);
    return info;
}

}  // namespace splitrace::economy
