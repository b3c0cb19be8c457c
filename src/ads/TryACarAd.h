// A one-race trial of a locked car for player 1: a rewarded advert watched to the end confirms the
// car on player 1's carousel (on "CarHolder") as its select button would, bought or not, for the
// coming race and its restarts (CarTrial then gives the player's own car back). The reward
// only marks the trial; the placement's next frame tick applies it. An index the carousel holds no
// car for is never stored: the trial takes the car on display, as the carousel shows it.
#pragma once

#include "ads/RewardedPlacement.h"

namespace splitrace::menus {
class CoolCarSelectionP1;
}

namespace splitrace::ads {

class TryACarAd : public RewardedPlacement {
public:
    static constexpr std::string_view ad_unit_key = "try_a_car";

    TryACarAd() : RewardedPlacement(ad_unit_key) {}

    platform::SceneObject* TryButton = nullptr;
    menus::CoolCarSelectionP1* CarSelectorP1 = nullptr;  // found on "CarHolder" at start
    bool RewardGiven = false;                            // a trial waits for the next frame tick

    // Shows the advert when it is loaded, else hides the try button.
    void ShowAd();

    const platform::TypeInfo& type_info() const override;

protected:
    void find_references() override;
    void benefit() override { RewardGiven = true; }
    void frame_tick() override;
    // Confirms the shown car of this player's carousel.
    virtual void apply_trial();
};

}  // namespace splitrace::ads
