#include "menus/CarCarousel.h"

#include "platform/button.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::menus {

namespace {

void show(platform::SceneObject* object, bool shown) {
    if (object) object->set_active(shown);
}

}  // namespace

int CarCarousel::car_count() const { return static_cast<int>(object().child_count()); }

void CarCarousel::SelectCar(int index) {
    const int count = car_count();
    // A stale or edited index must not leave the holder empty or the buttons stuck.
    if (!holds_car(index)) index = 0;
    if (previousButton) previousButton->pressable = index != 0;
    if (nextButton) nextButton->pressable = index != count - 1;
    for (int i = 0; i < count; ++i) object().child(static_cast<std::size_t>(i)).set_active(i == index);
}

void CarCarousel::ChangeCar(int change) {
    // Wide, so that an edited currentCar near the int limits cannot overflow.
    const long long next = static_cast<long long>(currentCar) + change;
    currentCar = next >= 0 && next < car_count() ? static_cast<int>(next) : 0;
    SelectCar(currentCar);
}

void CarCarousel::frame_tick() {
    if (car_count() > 0 && !holds_car(currentCar)) {
        currentCar = 0;
        SelectCar(currentCar);
    }
    show_lock_state();
}

void CarCarousel::show_lock_state() {
    const auto selectable = [this](bool can) {
        if (!SelectButton) return;
        SelectButton->pressable = can;
        SelectButton->object().set_active(can);
    };
    if (currentCar <= 13) {
        selectable(true);
        show(BuyFromShopText, false);
        show(TryButton, false);
    } else if (currentCar <= last_shop_car) {
        const bool bought = state::shop_car_bought(store(), currentCar - first_shop_car + 1);
        selectable(bought);
        show(BuyFromShopText, !bought);
        show(TryButton, !bought);
    } else if (currentCar <= last_car) {
        // The Try button keeps what the car before left: coming from a locked car it stays.
        selectable(true);
        show(BuyFromShopText, false);
    }
}

}  // namespace splitrace::menus
