// The city map's lock panels over both track pickers. Buying the map in the shop takes them away
// for good; Buy opens the map for 10 coins for this visit of the menu only (nothing is stored). The
// unlock buttons go once the balance is under 10 and stay gone for the visit. Buy checks the
// balance itself and charges nothing when the map is already open.
#pragma once

#include "platform/component.h"

namespace splitrace::economy {

class UnlockCityMaps : public platform::Component {
public:
    static constexpr int visit_price = 10;  // coins

    platform::SceneObject* LockPanel = nullptr;
    platform::SceneObject* LockPanelP2 = nullptr;
    platform::SceneObject* BuyButton = nullptr;
    platform::SceneObject* BuyButtonP2 = nullptr;

    void Buy();

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;

private:
    // Bought, or no lock panel is shown (the advert or an earlier Buy opened it for this visit).
    bool open() const;
};

}  // namespace splitrace::economy
