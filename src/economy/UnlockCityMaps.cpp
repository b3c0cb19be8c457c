/*
 * Uses the lock panels themselves as the record of a visit's unlock: Buy hides them, and open
 * reads their active state back. Hiding is the only change made to scene objects here.
 */
#include "economy/UnlockCityMaps.h"

#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::economy {

namespace {

void hide(platform::SceneObject* object) {
    if (object) object->set_active(false);
}

bool shown(const platform::SceneObject* object) { return object && object->active_self(); }

}  // namespace

bool UnlockCityMaps::open() const {
    // An unset panel counts as not shown, so one visible panel is enough to keep an unbought map
    // locked, and with both unset it is open.
    return state::city_map_bought(store()) || (!shown(LockPanel) && !shown(LockPanelP2));
}

void UnlockCityMaps::frame_tick() {
    if (store().get_int(state::keys::Coins) < visit_price) {
        hide(BuyButton);
        hide(BuyButtonP2);
    }
    if (state::city_map_bought(store())) {
        hide(LockPanel);
        hide(LockPanelP2);
    }
}

void UnlockCityMaps::Buy() {
    if (open()) return;
    // A balance of 10 becomes 0 and the panels go; 9 would fall to -1, so the charge is refused
    // and they stay.
    if (!store().add_int(state::keys::Coins, -visit_price, 0)) return;
    hide(LockPanel);
    hide(LockPanelP2);
}

const platform::TypeInfo& UnlockCityMaps::type_info() const {
    using C = UnlockCityMaps;
    static const platform::TypeInfo info = platform::describe<C>("UnlockCityMaps")
                                               .field("LockPanel", &C::LockPanel)
                                               .field("LockPanelP2", &C::LockPanelP2)
                                               .field("BuyButton", &C::BuyButton)
                                               .field("BuyButtonP2", &C::BuyButtonP2)
                                               .operation("Buy", &C::Buy);
    return info;
}

}  // namespace splitrace::economy
