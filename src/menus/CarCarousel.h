// What both car carousels share: the cars are the ordered children of the carousel's own object (the
// car holder), one shown at a time; step buttons walk through them and stop being pressable at the
// ends; shop cars 14 to 20 can be selected only once their shop key reads "true". The players'
// carousels, CoolCarSelectionP1 and CoolCarSelectionP2, differ only in what confirming does.
#pragma once

#include <string_view>

#include "platform/component.h"

namespace splitrace::platform {
class Button;
}

namespace splitrace::menus {

class CarCarousel : public platform::Component {
public:
    static constexpr int first_shop_car = 14;
    static constexpr int last_shop_car = 20;
    static constexpr int last_car = 23;

    platform::Button* previousButton = nullptr;
    platform::Button* nextButton = nullptr;
    platform::Button* SelectButton = nullptr;
    int currentCar = 0;  // index of the shown car
    platform::SceneObject* BuyFromShopText = nullptr;  // "sold in the shop" notice
    platform::SceneObject* TryButton = nullptr;        // the trial advert's button

    // Shows car `index` and sets the step buttons; currentCar is left alone. An index the holder has
    // no car for shows the first car.
    void SelectCar(int index);
    // Steps by `change` (the step buttons pass -1 and +1). Stepping off either end, or from an
    // index that names no car, lands on the first car.
    void ChangeCar(int change);

    int car_count() const;
    // The car on display: currentCar, or the first car when currentCar names none.
    int shown_car() const { return holds_car(currentCar) ? currentCar : 0; }

protected:
    // Shows the lock state of the shown car; a currentCar that names no car shows the first car.
    void frame_tick() override;

private:
    bool holds_car(int index) const { return index >= 0 && index < car_count(); }
    void show_lock_state();
};

}  // namespace splitrace::menus
