#include "ads/FreeCoins.h"

#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_object.h"
#include "state/progress_keys.h"

namespace splitrace::ads {

void FreeCoins::frame_tick() {
    if (adButton) adButton->pressable = loaded();
}

void FreeCoins::ShowAd() {
    if (!loaded()) return;
    // Asked before the showing, so that no reward can come first.
    // The line goes with the payment: a reward after the close reaches no handler of this placement,
    // which has a fresh advert by then, or none once the menu has gone.
    engine().service<platform::AdService>()->rewards().pay_on_reward(*rewardedAd, std::string(state::keys::Coins),
                                                                     reward_coins, rewarded_line);
    rewardedAd->show();
    log().write("Ad showed");
}

const platform::TypeInfo& FreeCoins::type_info() const {
    static const platform::TypeInfo info = platform::describe<FreeCoins>("FreeCoins")
                                               .field("adButton", &FreeCoins::adButton)
                                               .operation("ShowAd", &FreeCoins::ShowAd)
                                               .operation("CreateAndLoadRewardedAd", &FreeCoins::CreateAndLoadRewardedAd);
    return info;
}

}  // namespace splitrace::ads
