/*
 * Sells the items of one price table and mirrors the result on the panel. A single index ties each
 * table row to its button, sold text and sold panel, and the buy operations pass that same index
 * to buy. A purchase changes only the settings store; the next frame tick reads the store back and
 * updates the label, buttons and sold marks from it. The component keeps no ownership of its own,
 * so purchases recorded elsewhere show up too.
 */
#include "economy/NewShopManager.h"

#include <string>

#include "platform/button.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "state/progress_keys.h"

namespace splitrace::economy {

namespace keys = state::keys;

bool NewShopManager::owns(std::size_t i) const {
    // The map's row has shop_car 0, which is no car number, so it must branch to the map's own
    // record before the car lookup.
    return items[i].shop_car == 0 ? state::city_map_bought(store()) : state::shop_car_bought(store(), items[i].shop_car);
}

void NewShopManager::buy(std::size_t i) {
    // Ownership comes from the store rather than from the button, so a second press before the
    // next tick stops here without paying.
    if (owns(i)) return;
    // Paid and recorded in one write, or not at all: too few coins, a failed write or a crash midway
    // leaves the balance and the item as they were.
    const std::string_view mark = items[i].shop_car == 0 ? keys::citymap : state::shop_car_mark_key(store(), items[i].shop_car);
    // The 0 is the lowest balance the sale may leave: at price 300, a balance of 320 becomes 20,
    // while 299 would become -1 and is refused.
    store().add_int_and_mark(keys::Coins, -items[i].price, 0, mark, state::values::bought);
}

void NewShopManager::frame_tick() {
    // One read serves the label and the eight price tests, so they agree within a tick. buy does
    // not use this copy; the store decides there.
    Coins = store().get_int(keys::Coins);
    if (CoinsText) CoinsText->text = "Coins: " + std::to_string(Coins);
    // Below the price the key is not read at all.
    for (std::size_t i = 0; i < items.size(); ++i)
        if (platform::Button* b = button(i)) b->pressable = Coins >= items[i].price && !owns(i);
    // Marks are only switched on here, so an unsold item looks unsold only if the scene starts
    // with its marks hidden.
    for (std::size_t i = 0; i < items.size(); ++i) {
        if (!owns(i)) continue;
        if (platform::SceneObject* text = sold_text(i)) text->set_active(true);
        if (platform::SceneObject* panel = sold_panel(i)) panel->set_active(true);
    }
}

platform::Button* NewShopManager::button(std::size_t i) const {
    // The order must follow items, with the map last at index 7; a swapped entry would let one
    // item's price and ownership drive another item's button. The index is not checked.
    platform::Button* const all[] = {Car1, Car2, Car3, Car4, Car5, Car6, Car7, CityMap};
    return all[i];
}

platform::SceneObject* NewShopManager::sold_text(std::size_t i) const {
    // Same order as items; an entry left unset is null, which frame_tick skips.
    platform::SceneObject* const all[] = {SoldText, SoldText2, SoldText3, SoldText4, SoldText5, SoldText6, SoldText7, SoldTextCity};
    return all[i];
}

platform::SceneObject* NewShopManager::sold_panel(std::size_t i) const {
    platform::SceneObject* const all[] = {Panel, Panel2, Panel3, Panel4, Panel5, Panel6, Panel7, PanelCity};
    return all[i];
}

const platform::TypeInfo& NewShopManager::type_info() const {
    using C = NewShopManager;
    // Built on the first call and shared by all instances after that. The strings are the
    // registered names, so renaming a member in C++ does not change them.
    static const platform::TypeInfo info = platform::describe<C>("NewShopManager")
                                               .field("SoldText", &C::SoldText)
                                               .field("SoldText2", &C::SoldText2)
                                               .field("SoldText3", &C::SoldText3)
                                               .field("SoldText4", &C::SoldText4)
                                               .field("SoldText5", &C::SoldText5)
                                               .field("SoldText6", &C::SoldText6)
                                               .field("SoldText7", &C::SoldText7)
                                               .field("SoldTextCity", &C::SoldTextCity)
                                               .field("Panel", &C::Panel)
                                               .field("Panel2", &C::Panel2)
                                               .field("Panel3", &C::Panel3)
                                               .field("Panel4", &C::Panel4)
                                               .field("Panel5", &C::Panel5)
                                               .field("Panel6", &C::Panel6)
                                               .field("Panel7", &C::Panel7)
                                               .field("PanelCity", &C::PanelCity)
                                               .field("Car1", &C::Car1)
                                               .field("Car2", &C::Car2)
                                               .field("Car3", &C::Car3)
                                               .field("Car4", &C::Car4)
                                               .field("Car5", &C::Car5)
                                               .field("Car6", &C::Car6)
                                               .field("Car7", &C::Car7)
                                               .field("CityMap", &C::CityMap)
                                               .field("CoinsText", &C::CoinsText)
                                               .field("Coins", &C::Coins)
                                               .operation("Car1Buy", &C::Car1Buy)
                                               .operation("Car2Buy", &C::Car2Buy)
                                               .operation("Car3Buy", &C::Car3Buy)
                                               .operation("Car4Buy", &C::Car4Buy)
                                               .operation("Car5Buy", &C::Car5Buy)
                                               .operation("Car6Buy", &C::Car6Buy)
                                               .operation("Car7Buy", &C::Car7Buy)
                                               .operation("CityMapBuy", &C::CityMapBuy);
    return info;
}

}  // namespace splitrace::economy
