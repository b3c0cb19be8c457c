// An interstitial behind a leave button: the press shows the advert if it is loaded and opens the
// button's scene in the same step, without waiting for the advert or touching the time scale. The
// advert outlives the scene: the ad service keeps it on screen over the next one until it closes.
#pragma once

#include "ads/InterstitialPlacement.h"

namespace splitrace::ads {

class VideoAdBackMenu : public InterstitialPlacement {
public:
    static constexpr std::string_view ad_unit_key = "back_menu_interstitial";

    VideoAdBackMenu() : InterstitialPlacement(ad_unit_key) {}

    void BackToMenuShowAd(int sceneToLoad);

    const platform::TypeInfo& type_info() const override;
};

}  // namespace splitrace::ads
