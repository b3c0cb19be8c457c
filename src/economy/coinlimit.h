// The guard on the coin balance. Every frame it reads "Coins": a balance below 0 becomes 0 and one
// above MaxCoins becomes MaxCoins. Neither can come from playing (purchases stop at 0, and a million
// coins is fifty thousand adverts); they come from an edited store or an older build that let a
// double purchase through. The first clamp of a visit is logged in one line; later ones are not, so
// a store edited over and over cannot flood the log. Runs beside each shop.
#pragma once

#include "platform/component.h"

namespace splitrace::economy {

class coinlimit : public platform::Component {
public:
    int MaxCoins = 1000000;  // coins; the balance never shows more

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    bool logged_ = false;
};

}  // namespace splitrace::economy
