/*
 * Lends player 1 the car on display in return for a rewarded advert. The inherited reward handler
 * calls benefit, which only raises RewardGiven; the next frame_tick then runs apply_trial, which
 * registers the trial and confirms the car.
 */
#include "ads/TryACarAd.h"

#include "ads/CarTrial.h"
#include "menus/CoolCarSelectionP1.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "state/progress_keys.h"

namespace splitrace::ads {

void TryACarAd::find_references() {
    if (platform::SceneObject* holder = scene().find("CarHolder")) CarSelectorP1 = holder->get<menus::CoolCarSelectionP1>();
}

void TryACarAd::ShowAd() {
    if (loaded()) {
        rewardedAd->show();
    } else if (TryButton) {
        TryButton->set_active(false);
    }
}

void TryACarAd::frame_tick() {
    if (!RewardGiven) return;
    apply_trial();
    // Cleared even when apply_trial found no carousel, so a reward is tried once and not kept
    // waiting.
    RewardGiven = false;
}

void TryACarAd::apply_trial() {
    if (!CarSelectorP1) return;
    const int car = CarSelectorP1->shown_car();
    // Must come before confirm_car: begin reads the stored choice as the player's own. With car 1
    // stored and car 4 shown, the other order would record 4 as the car to give back.
    CarTrial::of(engine()).begin(engine(), state::keys::SelectedCar, car);
    CarSelectorP1->confirm_car(car);
}

const platform::TypeInfo& TryACarAd::type_info() const {
    using C = TryACarAd;
    static const platform::TypeInfo info = platform::describe<C>("TryACarAd")
                                               .field("TryButton", &C::TryButton)
                                               .field("CarSelectorP1", &C::CarSelectorP1)
                                               .field("RewardGiven", &C::RewardGiven)
                                               .operation("ShowAd", &C::ShowAd);
    return info;
}

}  // namespace splitrace::ads
