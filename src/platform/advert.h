// Advert objects of the ad service: an interstitial, a rewarded advert, and the application-wide
// reward-based video. A placement creates its interstitial or rewarded advert through the ad
// service and owns it; the reward-based video belongs to the service and outlives every scene.
// Events reach the handlers on the main thread, once a frame before the frame ticks; a handler
// subscribed by a component is dropped when that component's scene closes. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace splitrace::platform {

class AdService;
class Component;
class Scene;

// An ad request: empty, since the game asks for no keywords, test devices or extras.
struct AdRequest {};

struct Reward {
    std::string type;
    double amount = 0.0;
};

enum class AdEventKind {
    Loaded,
    FailedToLoad,     // with a message
    Opening,          // the advert covers the screen (the reward-based video's "opened")
    FailedToShow,     // rewarded adverts only, with a message
    Started,          // the reward-based video only: playback began
    UserEarnedReward, // rewarded kinds, watched to the end, with the reward
    Closed,
    LeftApplication,  // the viewer tapped the advert and left the game
};

struct AdEvent {
    AdEventKind kind = AdEventKind::Loaded;
    std::string message;
    Reward reward;
};

enum class AdFormat { Interstitial, Rewarded, RewardBasedVideo };

class Advert {
public:
    using Handler = std::function<void(const AdEvent&)>;

    virtual ~Advert();
    Advert(const Advert&) = delete;
    Advert& operator=(const Advert&) = delete;

    AdFormat format() const { return format_; }
    // Unique for the run, never reused: the network's events name the advert by it, even once the
    // advert object is gone.
    std::uint64_t id() const { return id_; }
    const std::string& ad_unit_id() const { return ad_unit_id_; }

    // Handlers run in the order subscribed. `owner`'s scene ends the subscription when it closes.
    void subscribe(Component& owner, AdEventKind kind, Handler handler);
    // Drops every handler whose owner lives in `scene`.
    void unsubscribe_scene(const Scene& scene);
    // Drops every handler of `owner`, which is going away.
    void unsubscribe(const Component& owner);
    std::size_t subscription_count() const { return subscriptions_.size(); }

    // True from a successful load until the advert is shown.
    bool is_loaded() const { return state_ == State::Loaded; }
    bool is_showing() const { return state_ == State::Showing; }

    // Shows the advert if it is loaded; otherwise nothing happens.
    void show();

protected:
    Advert(AdService& service, AdFormat format, std::string ad_unit_id);
    void request_load(const std::string& ad_unit_id);

private:
    friend class AdService;
    enum class State { Idle, Loading, Loaded, Showing };
    struct Subscription {
        AdEventKind kind;
        const Component* owner;
        const Scene* scene;
        Handler handler;
    };

    // The advert's state follows a delivered event, before the service runs the handlers.
    void apply(const AdEvent& event);

    AdService& service_;
    AdFormat format_;
    std::string ad_unit_id_;
    std::uint64_t id_;
    State state_ = State::Idle;
    std::vector<Subscription> subscriptions_;
};

class InterstitialAd : public Advert {
public:
    void load(const AdRequest& request);

private:
    friend class AdService;
    InterstitialAd(AdService& service, std::string ad_unit_id)
        : Advert(service, AdFormat::Interstitial, std::move(ad_unit_id)) {}
};

class RewardedAd : public Advert {
public:
    void load(const AdRequest& request);

private:
    friend class AdService;
    RewardedAd(AdService& service, std::string ad_unit_id)
        : Advert(service, AdFormat::Rewarded, std::move(ad_unit_id)) {}
};

// The single reward-based video of the application; its ad-unit identifier comes with each load.
class RewardBasedVideo : public Advert {
public:
    void load(const AdRequest& request, const std::string& ad_unit_id);

private:
    friend class AdService;
    explicit RewardBasedVideo(AdService& service) : Advert(service, AdFormat::RewardBasedVideo, "") {}
};

}  // namespace splitrace::platform
