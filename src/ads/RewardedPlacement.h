// What the four rewarded placements of the menu share: at start each creates its rewarded advert
// with its ad-unit identifier, subscribes the six handlers and loads it once; each handler logs its
// line, and the reward handler then grants the placement's benefit. The handlers are subscribed for
// the placement's own life, so a reward that comes after its scene closed never reaches it.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/advert.h"
#include "platform/component.h"

namespace splitrace::ads {

// A reward's amount as the placements log it: 20 as "20", 2.5 as "2.5".
std::string reward_amount_text(double amount);
// The reward handler's line: "HandleRewardedAdRewarded event received for 20 coins".
std::string rewarded_line(const platform::Reward& reward);

class RewardedPlacement : public platform::Component {
public:
    void HandleRewardedAdLoaded();
    void HandleRewardedAdFailedToLoad(const std::string& message);
    void HandleRewardedAdOpening();
    void HandleRewardedAdFailedToShow(const std::string& message);
    void HandleUserEarnedReward(const platform::Reward& reward);
    void HandleRewardedAdClosed();

    // Null before start, or in a game without an ad service.
    platform::RewardedAd* rewarded_ad() const { return rewardedAd.get(); }

protected:
    // `ad_unit_key` names the placement's identifier in the ads configuration.
    explicit RewardedPlacement(std::string_view ad_unit_key) : ad_unit_key_(ad_unit_key) {}

    void start() override;
    // Before the advert is made: placements that act on other components find them here.
    virtual void find_references() {}
    // Inside the reward handler, after its log line.
    virtual void benefit() {}
    // After the closed handler's log line.
    virtual void closed() {}

    bool loaded() const { return rewardedAd && rewardedAd->is_loaded(); }
    // Makes a fresh advert (the previous one is dropped) and loads it. A replacement advert hears
    // only its loads, rewards and closes.
    void create_and_load(bool replacement);
    const std::string& ad_unit_id() const { return ad_unit_id_; }

    std::unique_ptr<platform::RewardedAd> rewardedAd;

private:
    std::string_view ad_unit_key_;
    std::string ad_unit_id_;
};

}  // namespace splitrace::ads
