// What the two interstitial placements share: at start they create their interstitial with their
// ad-unit identifier, subscribe the five handlers, load it once and log "Ad Requested"; each
// handler logs its line. The interstitial is never reloaded within a scene.
#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "platform/advert.h"
#include "platform/component.h"

namespace splitrace::ads {

class InterstitialPlacement : public platform::Component {
public:
    void HandleOnAdLoaded();
    void HandleOnAdFailedToLoad(const std::string& message);
    void HandleOnAdOpened();
    virtual void HandleOnAdClosed();
    void HandleOnAdLeavingApplication();

    // Null before start, or in a game without an ad service.
    platform::InterstitialAd* interstitial_ad() const { return interstitial.get(); }

protected:
    // `ad_unit_key` names the placement's identifier in the ads configuration.
    explicit InterstitialPlacement(std::string_view ad_unit_key) : ad_unit_key_(ad_unit_key) {}

    void start() override;
    // After the request; the race-end placement records it in the store.
    virtual void requested() {}
    bool loaded() const { return interstitial && interstitial->is_loaded(); }

    std::unique_ptr<platform::InterstitialAd> interstitial;

private:
    std::string_view ad_unit_key_;
};

}  // namespace splitrace::ads
