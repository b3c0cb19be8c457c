/*
 * Makes and loads one interstitial at start and logs what happens to it. start() creates the
 * advert, subscribes the handlers, requests the load and then calls requested(), which gives a
 * derived class its step after the request. Derived classes show the advert themselves through
 * loaded() and interstitial. Of the handlers only the one for the close is virtual, so a class can
 * act on it as VideoAd does.
 */
#include "ads/InterstitialPlacement.h"

#include "platform/ad_service.h"
#include "platform/engine.h"
#include "platform/log.h"

namespace splitrace::ads {

using platform::AdEvent;
using platform::AdEventKind;

void InterstitialPlacement::start() {
    auto* ads = engine().service<platform::AdService>();
    // Leaves interstitial null, so loaded() stays false and requested() is not called.
    if (!ads) return;
    interstitial = ads->create_interstitial(ads->ad_unit_id(ad_unit_key_));
    interstitial->subscribe(*this, AdEventKind::Loaded, [this](const AdEvent&) { HandleOnAdLoaded(); });
    interstitial->subscribe(*this, AdEventKind::FailedToLoad,
                            [this](const AdEvent& e) { HandleOnAdFailedToLoad(e.message); });
    interstitial->subscribe(*this, AdEventKind::Opening, [this](const AdEvent&) { HandleOnAdOpened(); });
    interstitial->subscribe(*this, AdEventKind::Closed, [this](const AdEvent&) { HandleOnAdClosed(); });
    interstitial->subscribe(*this, AdEventKind::LeftApplication,
                            [this](const AdEvent&) { HandleOnAdLeavingApplication(); });
    interstitial->load(platform::AdRequest{});
    log().write("Ad Requested");
    requested();
}

void InterstitialPlacement::HandleOnAdLoaded() { log().write("HandleAdLoaded event received"); }

void InterstitialPlacement::HandleOnAdFailedToLoad(const std::string& message) {
    log().write("HandleFailedToReceiveAd event received with message: " + message);
}

void InterstitialPlacement::HandleOnAdOpened() { log().write("HandleAdOpened event received"); }

void InterstitialPlacement::HandleOnAdClosed() { log().write("HandleAdClosed event received"); }

void InterstitialPlacement::HandleOnAdLeavingApplication() {
    log().write("HandleAdLeavingApplication event received");
}

}  // namespace splitrace::ads
