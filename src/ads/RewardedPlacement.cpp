/*
 * Carries a rewarded advert from creation to reward for the placements derived from it. start
 * looks up the unit identifier and calls create_and_load, which subscribes the handlers and loads;
 * the handlers log and then pass control to the virtual hooks benefit and closed. A derived class
 * that wants another advert calls create_and_load again, which reuses the stored identifier.
 */
#include "ads/RewardedPlacement.h"

#include <charconv>
#include <string>
#include <system_error>

#include "platform/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace splitrace::ads {

using platform::AdEvent;
using platform::AdEventKind;

// The shortest decimal that reads back as the same value.
std::string reward_amount_text(double amount) {
    // The shortest form of a double needs at most 24 characters, so 32 are enough. to_chars writes
    // no terminating zero, hence the string is built from the two pointers.
    char text[32];
    const auto [end, error] = std::to_chars(text, text + sizeof text, amount);
    return error == std::errc() ? std::string(text, end) : std::string("?");
}

std::string rewarded_line(const platform::Reward& reward) {
    return "HandleRewardedAdRewarded event received for " + reward_amount_text(reward.amount) + " " + reward.type;
}

void RewardedPlacement::start() {
    // Comes before the service check, so derived classes get their references even in a game
    // without adverts.
    find_references();
    auto* ads = engine().service<platform::AdService>();
    if (!ads) return;
    ad_unit_id_ = ads->ad_unit_id(ad_unit_key_);
    create_and_load(false);
}

void RewardedPlacement::create_and_load(bool replacement) {
    auto* ads = engine().service<platform::AdService>();
    if (!ads) return;
    rewardedAd = ads->create_rewarded(ad_unit_id_);
    platform::RewardedAd& ad = *rewardedAd;
    ad.subscribe(*this, AdEventKind::Loaded, [this](const AdEvent&) { HandleRewardedAdLoaded(); });
    // A replacement leaves these three out, so a failed load or showing of it writes no line.
    if (!replacement) {
        ad.subscribe(*this, AdEventKind::FailedToLoad, [this](const AdEvent& e) { HandleRewardedAdFailedToLoad(e.message); });
        ad.subscribe(*this, AdEventKind::Opening, [this](const AdEvent&) { HandleRewardedAdOpening(); });
        ad.subscribe(*this, AdEventKind::FailedToShow, [this](const AdEvent& e) { HandleRewardedAdFailedToShow(e.message); });
    }
    ad.subscribe(*this, AdEventKind::UserEarnedReward, [this](const AdEvent& e) { HandleUserEarnedReward(e.reward); });
    ad.subscribe(*this, AdEventKind::Closed, [this](const AdEvent&) { HandleRewardedAdClosed(); });
    // Loading comes after the subscriptions, so that no event of this load is missed.
    ad.load(platform::AdRequest{});
}

void RewardedPlacement::HandleRewardedAdLoaded() { log().write("HandleRewardedAdLoaded event received"); }

void RewardedPlacement::HandleRewardedAdFailedToLoad(const std::string& message) {
    log().write("HandleRewardedAdFailedToLoad event received with message: " + message);
}

void RewardedPlacement::HandleRewardedAdOpening() { log().write("HandleRewardedAdOpening event received"); }

void RewardedPlacement::HandleRewardedAdFailedToShow(const std::string& message) {
    log().write("HandleRewardedAdFailedToShow event received with message: " + message);
}

void RewardedPlacement::HandleUserEarnedReward(const platform::Reward& reward) {
    log().write(rewarded_line(reward));
    benefit();
}

void RewardedPlacement::HandleRewardedAdClosed() {
    log().write("HandleRewardedAdClosed event received");
    closed();
}

}  // namespace splitrace::ads
