// The city map for this visit: a rewarded advert watched to the end takes both track pickers' city
// lock panels away until the menu is opened again. Nothing is stored.
#pragma once

#include "ads/RewardedPlacement.h"

namespace splitrace::ads {

class CityRewardedAd : public RewardedPlacement {
public:
    // The same ad unit as the free coins.
    static constexpr std::string_view ad_unit_key = "free_coins";

    CityRewardedAd() : RewardedPlacement(ad_unit_key) {}

    platform::SceneObject* LockPanel = nullptr;
    platform::SceneObject* LockPanel1 = nullptr;

    void ShowAd();

    const platform::TypeInfo& type_info() const override;

protected:
    void benefit() override;
};

}  // namespace splitrace::ads
