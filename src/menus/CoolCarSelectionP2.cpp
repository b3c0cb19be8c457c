/*
 * Runs player 2's turn at choosing a car, the last step before the track picker in a two-player
 * game. It is switched on by player 1's confirmation, selects car 0 when it starts, and on
 * confirming saves the index under its own key, so player 1's choice is not overwritten.
 */
#include "menus/CoolCarSelectionP2.h"

#include "platform/button.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

// Placed in start rather than wake so that the first selection waits until player 1's carousel
// enables this one.
void CoolCarSelectionP2::start() { SelectCar(0); }

void CoolCarSelectionP2::SelectCar() { confirm_car(currentCar); }

// Needs no look at the player count, unlike player 1's version: this carousel has a single next
// step, the two-player track picker.
void CoolCarSelectionP2::confirm_car(int index) {
    store().set_int(state::keys::SelectedCarP2, index);
    if (Player2Select) Player2Select->set_active(false);
    if (TrackSelect) TrackSelect->set_active(true);
}

const platform::TypeInfo& CoolCarSelectionP2::type_info() const {
    using C = CoolCarSelectionP2;
    // The casts tell the confirming SelectCar from the inherited one that takes an index, as both
    // are registered under the same name.
    static const platform::TypeInfo info = platform::describe<C>("CoolCarSelectionP2")
                                               .field<platform::Button*>("previousButton", &C::previousButton)
                                               .field<platform::Button*>("nextButton", &C::nextButton)
                                               .field<platform::Button*>("SelectButton", &C::SelectButton)
                                               .field<int>("currentCar", &C::currentCar)
                                               .field("Player2Select", &C::Player2Select)
                                               .field("Player2Cars", &C::Player2Cars)
                                               .field("TrackSelect", &C::TrackSelect)
                                               .field<platform::SceneObject*>("BuyFromShopText", &C::BuyFromShopText)
                                               .field<platform::SceneObject*>("TryButton", &C::TryButton)
                                               .operation("SelectCar", static_cast<void (C::*)()>(&C::SelectCar))
                                               .operation("SelectCar", static_cast<void (CarCarousel::*)(int)>(&C::SelectCar))
                                               .operation("ChangeCar", &C::ChangeCar);
    return info;
}

}  // namespace splitrace::menus
