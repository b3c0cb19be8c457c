// The older coin shop: four cars of the in-scene car pickers (car1, car2, bugatti, f1) for coins
// from the shared balance. A sale marks the car under its own key and records it as the car bought
// last; CarUnlockManager then unlocks the cars' picker buttons. A buy checks the balance and the
// ownership itself, so it never sells a car twice nor takes the balance below zero, and a sale never
// erases a purchase the coin shop recorded under the same key.
#pragma once

#include <array>

#include "platform/component.h"

namespace splitrace::platform {
class Button;
class TextLabel;
}  // namespace splitrace::platform

namespace splitrace::economy {

class ShopManager : public platform::Component {
public:
    // Prices in coins of the older shop's car 1 to 4 (car1, car2, bugatti, f1).
    static constexpr std::array<int, 4> prices = {30, 70, 150, 500};

    platform::TextLabel* CoinsText = nullptr;
    platform::Button* Car1 = nullptr;
    platform::Button* Car2 = nullptr;
    platform::Button* Bugatti = nullptr;
    platform::Button* F1 = nullptr;
    platform::SceneObject* Car1Ob = nullptr;
    platform::SceneObject* Car2Ob = nullptr;
    platform::SceneObject* BugattiOb = nullptr;
    platform::SceneObject* F1Ob = nullptr;

    void Car1Click() { buy(1); }
    void Car2Click() { buy(2); }
    void BugattiClick() { buy(3); }
    void F1Click() { buy(4); }

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    void buy(int number);
    platform::Button* button(int number) const;
    platform::SceneObject* offer(int number) const;
};

}  // namespace splitrace::economy
