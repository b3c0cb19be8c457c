// Free coins: a rewarded advert watched to the end adds 20 coins to the shared balance. The button
// is pressable exactly while an advert is loaded; after every close a fresh advert is loaded. The
// coins are paid by the ad service's reward service, which pays a showing once even when the
// reward comes after the close or after the menu has gone, and then logs the reward's line itself.
#pragma once

#include "ads/RewardedPlacement.h"

namespace splitrace::platform {
class Button;
}

namespace splitrace::ads {

class FreeCoins : public RewardedPlacement {
public:
    static constexpr std::string_view ad_unit_key = "free_coins";
    static constexpr int reward_coins = 20;

    FreeCoins() : RewardedPlacement(ad_unit_key) {}

    platform::Button* adButton = nullptr;

    void ShowAd();
    // Replaces the advert with a fresh one and loads it.
    void CreateAndLoadRewardedAd() { create_and_load(true); }

    const platform::TypeInfo& type_info() const override;

protected:
    void frame_tick() override;
    void closed() override { CreateAndLoadRewardedAd(); }
};

}  // namespace splitrace::ads
