// The coin shop panel of the menu: the balance, eight buy buttons (seven shop cars and the city
// map), pressable while the balance covers the price and the item is not owned, and sold marks on
// what is owned. Redrawn from the settings store every frame. A buy checks the balance and the
// ownership itself, so a double press, a scripted press or a press after the balance fell never
// pays twice, never buys what is owned and never takes the balance below zero.
#pragma once

#include <array>
#include <string_view>

#include "platform/component.h"

namespace splitrace::platform {
class Button;
class TextLabel;
}  // namespace splitrace::platform

namespace splitrace::economy {

class NewShopManager : public platform::Component {
public:
    struct Item {
        std::string_view name;  // the buy operation's item, for messages
        int price;              // coins
        int shop_car;           // 1 to 7, or 0 for the city map
    };
    // Cars 1 to 7 (carousel indices 14 to 20), then the city map.
    static constexpr std::array<Item, 8> items = {{
        {"shop car 1", 50, 1},
        {"shop car 2", 100, 2},
        {"shop car 3", 150, 3},
        {"shop car 4", 300, 4},
        {"shop car 5", 350, 5},
        {"shop car 6", 400, 6},
        {"shop car 7", 650, 7},
        {"city map", 300, 0},
    }};
    static constexpr std::size_t city_map = 7;

    platform::SceneObject* SoldText = nullptr;
    platform::SceneObject* SoldText2 = nullptr;
    platform::SceneObject* SoldText3 = nullptr;
    platform::SceneObject* SoldText4 = nullptr;
    platform::SceneObject* SoldText5 = nullptr;
    platform::SceneObject* SoldText6 = nullptr;
    platform::SceneObject* SoldText7 = nullptr;
    platform::SceneObject* SoldTextCity = nullptr;
    platform::SceneObject* Panel = nullptr;
    platform::SceneObject* Panel2 = nullptr;
    platform::SceneObject* Panel3 = nullptr;
    platform::SceneObject* Panel4 = nullptr;
    platform::SceneObject* Panel5 = nullptr;
    platform::SceneObject* Panel6 = nullptr;
    platform::SceneObject* Panel7 = nullptr;
    platform::SceneObject* PanelCity = nullptr;
    platform::Button* Car1 = nullptr;
    platform::Button* Car2 = nullptr;
    platform::Button* Car3 = nullptr;
    platform::Button* Car4 = nullptr;
    platform::Button* Car5 = nullptr;
    platform::Button* Car6 = nullptr;
    platform::Button* Car7 = nullptr;
    platform::Button* CityMap = nullptr;
    platform::TextLabel* CoinsText = nullptr;
    int Coins = 0;  // the balance as read at the start of the latest frame tick

    void Car1Buy() { buy(0); }
    void Car2Buy() { buy(1); }
    void Car3Buy() { buy(2); }
    void Car4Buy() { buy(3); }
    void Car5Buy() { buy(4); }
    void Car6Buy() { buy(5); }
    void Car7Buy() { buy(6); }
    void CityMapBuy() { buy(city_map); }

    // Whether item `i` of `items` is owned, as the store says now.
    bool owns(std::size_t i) const;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    void buy(std::size_t i);
    platform::Button* button(std::size_t i) const;
    platform::SceneObject* sold_text(std::size_t i) const;
    platform::SceneObject* sold_panel(std::size_t i) const;
};

}  // namespace splitrace::economy
