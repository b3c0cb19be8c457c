/*
 * Runs player 1's turn at choosing a car. On waking it selects car 0 and switches player 2's
 * carousel off; on confirming it saves the index and then reads the stored player count to decide
 * which panels come next. That count is written by NewMenuScript when a player count is picked, so
 * it has to be stored before a car is confirmed.
 */
#include "menus/CoolCarSelectionP1.h"

#include "menus/CoolCarSelectionP2.h"
#include "platform/button.h"
#include "platform/scene.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

namespace {

// Panels the scene leaves unset are skipped, so callers can switch a whole group without testing
// each pointer.
void show(platform::SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

}  // namespace

// The lookup has to come before the disabling, so that the carousel found by name is the one
// switched off. If there is no such holder, a reference wired in the scene is kept and disabled
// instead.
void CoolCarSelectionP1::wake() {
    SelectCar(0);
    if (platform::SceneObject* holder = scene().find("CarHolderP2")) CarSelectionP2 = holder->get<CoolCarSelectionP2>();
    if (CarSelectionP2) CarSelectionP2->set_enabled(false);
}

// Differs from the int overload used in wake, which is inherited from CarCarousel: this one saves
// the choice and moves the menu on.
void CoolCarSelectionP1::SelectCar() { confirm_car(currentCar); }

void CoolCarSelectionP1::confirm_car(int index) {
    // Saved before the player count is looked at, so the choice is kept even when the count
    // matches neither value below and the panels stay as they are.
    store().set_int(state::keys::SelectedCar, index);
    const std::string player_count = store().get_string(state::keys::PlayerCount);
    if (player_count == state::values::two_players) {
        show(Player1Select, false);
        show(Player1Cars, false);
        show(Player2Select, true);
        show(Player2Cars, true);
        // Undoes the disabling done in wake. The first enabling also lets player 2's start run,
        // which selects car 0 there.
        if (CarSelectionP2) CarSelectionP2->set_enabled(true);
    }
    if (player_count == state::values::one_player) {
        show(Player1Select, false);
        show(TrackSelect, true);
    }
}

const platform::TypeInfo& CoolCarSelectionP1::type_info() const {
    using C = CoolCarSelectionP1;
    // Built on the first call and shared by later ones. SelectCar has two overloads, so the casts
    // say which one is meant; the int version is cast as a CarCarousel member because it is only
    // brought in by a using declaration.
    static const platform::TypeInfo info = platform::describe<C>("CoolCarSelectionP1")
                                               .field<platform::Button*>("previousButton", &C::previousButton)
                                               .field<platform::Button*>("nextButton", &C::nextButton)
                                               .field<platform::Button*>("SelectButton", &C::SelectButton)
                                               .field<int>("currentCar", &C::currentCar)
                                               .field("Player1Select", &C::Player1Select)
                                               .field("Player1Cars", &C::Player1Cars)
                                               .field("Player2Select", &C::Player2Select)
                                               .field("Player2Cars", &C::Player2Cars)
                                               .field("TrackSelect", &C::TrackSelect)
                                               .field<platform::SceneObject*>("BuyFromShopText", &C::BuyFromShopText)
                                               .field<platform::SceneObject*>("TryButton", &C::TryButton)
                                               .field("CarSelectionP2", &C::CarSelectionP2)
                                               .operation("SelectCar", static_cast<void (C::*)()>(&C::SelectCar))
                                               .operation("SelectCar", static_cast<void (CarCarousel::*)(int)>(&C::SelectCar))
                                               .operation("ChangeCar", &C::ChangeCar);
    return info;
}

}  // namespace splitrace::menus
