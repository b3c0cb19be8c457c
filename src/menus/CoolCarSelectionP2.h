// Player 2's car carousel, on the menu's "CarHolderP2". Disabled by player 1's carousel until
// player 1 has chosen in a two-player game; confirming stores "SelectedCarP2" and shows the
// two-player track picker.
#pragma once

#include "menus/CarCarousel.h"

namespace splitrace::menus {

class CoolCarSelectionP2 : public CarCarousel {
public:
    platform::SceneObject* Player2Select = nullptr;
    platform::SceneObject* Player2Cars = nullptr;  // part of the scene's wiring; no operation uses it
    platform::SceneObject* TrackSelect = nullptr;  // the two-player track picker

    using CarCarousel::SelectCar;
    // The select button: confirms the shown car.
    void SelectCar();
    // Confirms car `index` as the select button does, whether it is bought or not (a trial).
    void confirm_car(int index);

    const platform::TypeInfo& type_info() const override;

protected:
    // Runs the first time the carousel is enabled, that is when player 1 confirms.
    void start() override;
};

}  // namespace splitrace::menus
