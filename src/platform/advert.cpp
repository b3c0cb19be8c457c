/*
 * Holds an advert's handlers and its small state machine. Calls such as show and request_load
 * change the state at once and post a job to the service; the answer comes back later through
 * apply, which the service calls before it runs the handlers.
 */
#include "platform/advert.h"

#include <algorithm>

#include "platform/ad_service.h"
#include "platform/component.h"

namespace splitrace::platform {

Advert::Advert(AdService& service, AdFormat format, std::string ad_unit_id)
    : service_(service), format_(format), ad_unit_id_(std::move(ad_unit_id)), id_(service.enrol(*this)) {}

Advert::~Advert() { service_.leave(*this); }

// The owner's scene is noted now, so unsubscribe_scene can compare pointers without going through
// the owner.
void Advert::subscribe(Component& owner, AdEventKind kind, Handler handler) {
    subscriptions_.push_back({kind, &owner, &owner.scene(), std::move(handler)});
}

void Advert::unsubscribe(const Component& owner) {
    std::erase_if(subscriptions_, [&owner](const Subscription& s) { return s.owner == &owner; });
}

void Advert::unsubscribe_scene(const Scene& scene) {
    std::erase_if(subscriptions_, [&scene](const Subscription& s) { return s.scene == &scene; });
}

void Advert::show() {
    if (state_ != State::Loaded) return;
    state_ = State::Showing;
    service_.post(AdService::JobKind::Show, this, ad_unit_id_);
}

void Advert::request_load(const std::string& ad_unit_id) {
    // Loading during a showing keeps the state at Showing, so the coming Closed still ends it; a
    // Loaded delivered after that close then makes the advert ready.
    if (state_ != State::Showing) state_ = State::Loading;
    service_.post(AdService::JobKind::Load, this, ad_unit_id);
}

void Advert::apply(const AdEvent& event) {
    switch (event.kind) {
        case AdEventKind::Loaded:
            if (state_ != State::Showing) state_ = State::Loaded;
            break;
        case AdEventKind::FailedToLoad:
            // Only a waiting advert falls back to Idle: if two loads overlap and the first has
            // filled, the failure of the second leaves it loaded.
            if (state_ == State::Loading) state_ = State::Idle;
            break;
        case AdEventKind::FailedToShow:
        case AdEventKind::Closed:
            if (state_ == State::Showing) state_ = State::Idle;
            break;
        default:
            break;
    }
}

void InterstitialAd::load(const AdRequest&) { request_load(ad_unit_id()); }

void RewardedAd::load(const AdRequest&) { request_load(ad_unit_id()); }

void RewardBasedVideo::load(const AdRequest&, const std::string& ad_unit_id) { request_load(ad_unit_id); }

}  // namespace splitrace::platform
