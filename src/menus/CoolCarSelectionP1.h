// Player 1's car carousel, on the menu's "CarHolder". Confirming stores "SelectedCar"; with two
// players it hands over to player 2's carousel, with one it shows the one-player track picker.
#pragma once

#include "menus/CarCarousel.h"

namespace splitrace::menus {

class CoolCarSelectionP2;

class CoolCarSelectionP1 : public CarCarousel {
public:
    platform::SceneObject* Player1Select = nullptr;
    platform::SceneObject* Player1Cars = nullptr;
    platform::SceneObject* Player2Select = nullptr;
    platform::SceneObject* Player2Cars = nullptr;
    platform::SceneObject* TrackSelect = nullptr;  // the one-player track picker
    // Found on "CarHolderP2" by wake and kept disabled until player 1 has chosen.
    CoolCarSelectionP2* CarSelectionP2 = nullptr;

    using CarCarousel::SelectCar;
    // The select button: confirms the shown car.
    void SelectCar();
    // Confirms car `index` as the select button does, whether it is bought or not (a trial).
    void confirm_car(int index);

    const platform::TypeInfo& type_info() const override;

protected:
    void wake() override;
};

}  // namespace splitrace::menus
