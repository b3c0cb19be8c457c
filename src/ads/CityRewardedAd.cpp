/*
 * Shows the rewarded advert that RewardedPlacement loaded and, once the reward event arrives,
 * hides two lock panels in the scene.
 */
#include "ads/CityRewardedAd.h"

#include "platform/log.h"
#include "platform/scene_object.h"

namespace splitrace::ads {

void CityRewardedAd::ShowAd() {
    if (!loaded()) return;
    rewardedAd->show();
    log().write("Ad showed");
}

// Reached from HandleUserEarnedReward() and not from the close, so an advert closed without a
// reward leaves both panels up.
void CityRewardedAd::benefit() {
    if (LockPanel) LockPanel->set_active(false);
    if (LockPanel1) LockPanel1->set_active(false);
}

const platform::TypeInfo& CityRewardedAd::type_info() const {
    using C = CityRewardedAd;
    static const platform::TypeInfo info = platform::describe<C>("CityRewardedAd")
                                               .field("LockPanel", &C::LockPanel)
                                               .field("LockPanel1", &C::LockPanel1)
                                               .operation("ShowAd", &C::ShowAd);
    return info;
}

}  // namespace splitrace::ads
