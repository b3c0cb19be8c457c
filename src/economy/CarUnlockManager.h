// Makes the older car pickers' Car1, Car2, Bugatti and F1 buttons pressable, for both players, once
// the older shop has sold that car: from the last-bought counter (n unlocks cars 1 to n) and from
// each car's own bought mark. Only ever unlocks; which buttons start locked is the scene's choice.
#pragma once

#include "platform/component.h"

namespace splitrace::platform {
class Button;
}

namespace splitrace::economy {

class CarUnlockManager : public platform::Component {
public:
    platform::Button* Car1 = nullptr;
    platform::Button* Car1P2 = nullptr;
    platform::Button* Car2 = nullptr;
    platform::Button* Car2P2 = nullptr;
    platform::Button* Bugatti = nullptr;
    platform::Button* BugattiP2 = nullptr;
    platform::Button* F1 = nullptr;
    platform::Button* F1P2 = nullptr;

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    void unlock(int number);  // both players' buttons of the older shop's car 1 to 4
};

}  // namespace splitrace::economy
