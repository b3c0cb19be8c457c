// The race's nitro advert: the application-wide reward-based video, loaded once at the race's
// start; watched to the end it hides its button and brings back both players' nitro buttons. While
// the video covers the screen the race waits at time scale 0, for both seats, so the countdown
// never ends and no car drives off behind it; when it closes the race runs on, unless a player
// paused meanwhile. The
// video outlives the race, but the handlers are this race scene's: they end when the scene closes,
// so a reward never reaches a closed race and a later race hears only its own subscriptions.
#pragma once

#include <string>

#include "platform/advert.h"
#include "platform/component.h"

namespace splitrace::platform {
class Button;
}

namespace splitrace::ads {

class GetNitroAd : public platform::Component {
public:
    static constexpr std::string_view ad_unit_key = "nitro_video";

    platform::RewardBasedVideo* rewardBasedVideo = nullptr;  // not owned
    platform::Button* adButton = nullptr;
    platform::SceneObject* adButtonObject = nullptr;  // hidden after the reward
    platform::SceneObject* Player1NitroButton = nullptr;
    platform::SceneObject* Player2NitroButton = nullptr;
    // A pause panel that stands when the video closes keeps the race frozen.
    platform::SceneObject* Player1PausePanel = nullptr;
    platform::SceneObject* Player2PausePanel = nullptr;

    // Shows the video, loaded or not: the ad service does nothing when it is not.
    void ShowAd();
    void RequestRewardBasedVideo();

    void HandleRewardBasedVideoLoaded();
    void HandleRewardBasedVideoFailedToLoad(const std::string& message);
    void HandleRewardBasedVideoOpened();
    void HandleRewardBasedVideoStarted();
    void HandleRewardBasedVideoRewarded(const platform::Reward& reward);
    void HandleRewardBasedVideoClosed();
    void HandleRewardBasedVideoLeftApplication();

    const platform::TypeInfo& type_info() const override;

protected:
    void start() override;
    void frame_tick() override;

private:
    // Freezes the race while the video shows and thaws it once, when the video has gone.
    void hold_race();
    bool holding_ = false;
};

}  // namespace splitrace::ads
