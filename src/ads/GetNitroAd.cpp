/*
 * Runs the race's side of the shared reward-based video: it subscribes and requests a load at
 * start, shows the video on demand and swaps the nitro buttons when a reward arrives. The time
 * scale is driven by polling is_showing each frame rather than by the opened and closed events,
 * whose handlers only log. Without an ad service rewardBasedVideo stays null, and showing,
 * requesting and freezing all do nothing.
 */
#include "ads/GetNitroAd.h"

#include "ads/RewardedPlacement.h"
#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/log.h"
#include "platform/scene_object.h"

namespace splitrace::ads {

using platform::AdEvent;
using platform::AdEventKind;

void GetNitroAd::start() {
    auto* ads = engine().service<platform::AdService>();
    if (!ads) return;
    ads->initialize([] {});
    rewardBasedVideo = &ads->reward_based_video();
    platform::RewardBasedVideo& video = *rewardBasedVideo;
    // Each subscription is tied to this component, and the lambdas capture this, so none may
    // outlive it.
    video.subscribe(*this, AdEventKind::Loaded, [this](const AdEvent&) { HandleRewardBasedVideoLoaded(); });
    video.subscribe(*this, AdEventKind::FailedToLoad, [this](const AdEvent& e) { HandleRewardBasedVideoFailedToLoad(e.message); });
    video.subscribe(*this, AdEventKind::Opening, [this](const AdEvent&) { HandleRewardBasedVideoOpened(); });
    video.subscribe(*this, AdEventKind::Started, [this](const AdEvent&) { HandleRewardBasedVideoStarted(); });
    video.subscribe(*this, AdEventKind::UserEarnedReward, [this](const AdEvent& e) { HandleRewardBasedVideoRewarded(e.reward); });
    video.subscribe(*this, AdEventKind::Closed, [this](const AdEvent&) { HandleRewardBasedVideoClosed(); });
    video.subscribe(*this, AdEventKind::LeftApplication, [this](const AdEvent&) { HandleRewardBasedVideoLeftApplication(); });
    // Requested last, so that the handlers are already in place for whatever event the load
    // raises.
    RequestRewardBasedVideo();
}

void GetNitroAd::RequestRewardBasedVideo() {
    auto* ads = engine().service<platform::AdService>();
    if (!ads || !rewardBasedVideo) return;
    rewardBasedVideo->load(platform::AdRequest{}, ads->ad_unit_id(ad_unit_key));
}

void GetNitroAd::frame_tick() {
    // Set every frame without asking whether the video is loaded, so a press can come before there
    // is anything to show.
    if (adButton) adButton->pressable = true;
    hold_race();
}

// Called from frame_tick and again from ShowAd. holding_ remembers that this component froze the
// race, so the scale is given back only after a freeze of its own.
void GetNitroAd::hold_race() {
    if (rewardBasedVideo && rewardBasedVideo->is_showing()) {
        holding_ = true;
        // Written again on every frame of the showing, so a scale set elsewhere meanwhile doesn't
        // last.
        clock().set_time_scale(0.0f);
        return;
    }
    // Without this return every ordinary frame would set the scale to 1 and undo a player's pause.
    if (!holding_) return;
    holding_ = false;
    const auto shown = [](const platform::SceneObject* panel) { return panel && panel->active_in_hierarchy(); };
    // With either pause panel up the scale stays 0. holding_ is already false by then, so this
    // component won't thaw the race later; whatever ends the pause has to.
    if (!shown(Player1PausePanel) && !shown(Player2PausePanel)) clock().set_time_scale(1.0f);
}

void GetNitroAd::ShowAd() {
    if (!rewardBasedVideo) return;
    rewardBasedVideo->show();
    // From the press on: the physics steps of this very frame come after it.
    hold_race();
}

void GetNitroAd::HandleRewardBasedVideoLoaded() { log().write("HandleRewardBasedVideoLoaded event received"); }

void GetNitroAd::HandleRewardBasedVideoFailedToLoad(const std::string& message) {
    log().write("HandleRewardBasedVideoFailedToLoad event received with message: " + message);
}

void GetNitroAd::HandleRewardBasedVideoOpened() { log().write("HandleRewardBasedVideoOpened event received"); }

void GetNitroAd::HandleRewardBasedVideoStarted() { log().write("HandleRewardBasedVideoStarted event received"); }

void GetNitroAd::HandleRewardBasedVideoRewarded(const platform::Reward& reward) {
    log().write("HandleRewardBasedVideoRewarded event received for " + reward_amount_text(reward.amount) + " " + reward.type);
    // Runs on the reward, not on the close, so the buttons change even while the video still
    // covers the screen. A reference that is not set is skipped.
    if (adButtonObject) adButtonObject->set_active(false);
    if (Player1NitroButton) Player1NitroButton->set_active(true);
    if (Player2NitroButton) Player2NitroButton->set_active(true);
}

void GetNitroAd::HandleRewardBasedVideoClosed() { log().write("HandleRewardBasedVideoClosed event received"); }

void GetNitroAd::HandleRewardBasedVideoLeftApplication() {
    log().write("HandleRewardBasedVideoLeftApplication event received");
}

const platform::TypeInfo& GetNitroAd::type_info() const {
    using C = GetNitroAd;
    static const platform::TypeInfo info = platform::describe<C>("GetNitroAd")
                                               .field("adButton", &C::adButton)
                                               .field("adButtonObject", &C::adButtonObject)
                                               .field("Player1NitroButton", &C::Player1NitroButton)
                                               .field("Player2NitroButton", &C::Player2NitroButton)
                                               .field("Player1PausePanel", &C::Player1PausePanel)
                                               .field("Player2PausePanel", &C::Player2PausePanel)
                                               .operation("ShowAd", &C::ShowAd)
                                               .operation("RequestRewardBasedVideo", &C::RequestRewardBasedVideo);
    return info;
}

}  // namespace splitrace::ads
