/*
 * Points the inherited trial at player 2's carousel and store key. Showing the advert, the reward
 * flag and the frame tick that calls apply_trial all come from TryACarAd; the base's CarSelectorP1
 * stays null here, as find_references is replaced.
 */
#include "ads/TryACarAdP2.h"

#include "ads/CarTrial.h"
#include "menus/CoolCarSelectionP2.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "state/progress_keys.h"

namespace splitrace::ads {

void TryACarAdP2::find_references() {
    if (platform::SceneObject* holder = scene().find("CarHolderP2")) CarSelectorP2 = holder->get<menus::CoolCarSelectionP2>();
}

void TryACarAdP2::apply_trial() {
    if (!CarSelectorP2) return;
    const int car = CarSelectorP2->shown_car();
    // Registered before confirming, while the key still holds player 2's own car.
    CarTrial::of(engine()).begin(engine(), state::keys::SelectedCarP2, car);
    CarSelectorP2->confirm_car(car);
}

const platform::TypeInfo& TryACarAdP2::type_info() const {
    using C = TryACarAdP2;
    // TryButton, RewardGiven and ShowAd belong to the base, so their member pointers have
    // TryACarAd's type; the explicit types and the cast convert them for this class.
    static const platform::TypeInfo info = platform::describe<C>("TryACarAdP2")
                                               .field<platform::SceneObject*>("TryButton", &C::TryButton)
                                               .field("CarSelectorP2", &C::CarSelectorP2)
                                               .field<bool>("RewardGiven", &C::RewardGiven)
                                               .operation("ShowAd", static_cast<void (TryACarAd::*)()>(&C::ShowAd));
    return info;
}

}  // namespace splitrace::ads
