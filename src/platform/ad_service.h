// The ad service over a simulated ad network (no real network is reachable from the game): a load
// takes a configurable delay and fills or fails with a message; showing raises opening, then
// closed, and for the rewarded kinds user-earned-reward when the viewer watches to the end. The
// network runs on a worker thread that raises the events; they are handed to a main-thread queue
// and delivered once a frame before the frame ticks, so handlers may touch scene objects and the
// settings store. Network time is the engine's unscaled frame time, so a seeded headless run sees
// every event in the same frame each time. One per engine, added at start-up.
#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "platform/advert.h"
#include "platform/engine.h"
#include "platform/reward_service.h"

namespace splitrace::platform {

// How the simulated network behaves; configuration, the command line or a script set it.
struct AdNetworkSettings {
    bool fill = true;                      // a load fills; otherwise it fails with `failure_message`
    double load_seconds = 1.0;             // from a load to loaded or failed, s
    std::string failure_message = "No fill";
    double ad_seconds = 5.0;               // an advert's length, s
    bool watch_to_end = true;              // else the viewer closes it after `skip_seconds`, unrewarded
    double skip_seconds = 1.0;
    bool show_fails = false;               // showing a rewarded advert fails with `show_failure_message`
    std::string show_failure_message = "Internal error";
    bool leave_application = false;        // the viewer taps the advert halfway and leaves the game
    // The reward is reported this long after the close, as real networks sometimes do, s; 0 reports
    // it just before the close.
    double reward_delay_seconds = 0.0;
    Reward reward{"coins", 20.0};          // what the network reports with a reward
};

// Writes the keys of a JSON object into `settings` (the field names above, plus "reward_type" and
// "reward_amount"). Returns a one-line fault naming the key, empty when every key was good; on a
// fault `settings` is left as it was.
std::string apply_ad_settings(AdNetworkSettings& settings, const nlohmann::ordered_json& values);

struct AdConfig {
    AdNetworkSettings network;
    // Placement key ("race_end_interstitial", ...) to ad-unit identifier.
    std::map<std::string, std::string, std::less<>> ad_units;
};

struct LoadedAdConfig {
    AdConfig config;
    std::string error;  // one line naming the file and the fault; empty when it read well
};

// Reads the ads configuration file: {"ad_units": {key: id, ...}, "network": {settings...}}.
LoadedAdConfig read_ad_config(const std::filesystem::path& file);

class AdService : public EngineService {
public:
    explicit AdService(Engine& engine, AdConfig config = {});
    ~AdService() override;
    AdService(const AdService&) = delete;
    AdService& operator=(const AdService&) = delete;

    const AdNetworkSettings& network() const { return config_.network; }
    // Applies to loads and showings asked for from now on.
    void set_network(AdNetworkSettings settings) { config_.network = std::move(settings); }
    // The configured identifier of a placement, empty when none is configured (loads then fail).
    const std::string& ad_unit_id(std::string_view placement) const;

    // The network needs no set-up; `on_complete` runs at the next delivery, on the main thread.
    void initialize(std::function<void()> on_complete);

    std::unique_ptr<InterstitialAd> create_interstitial(std::string ad_unit_id);
    std::unique_ptr<RewardedAd> create_rewarded(std::string ad_unit_id);
    // The application's single reward-based video.
    RewardBasedVideo& reward_based_video() { return *reward_based_video_; }
    // Pays what rewarded adverts earn into the settings store; hears every event after the advert's
    // own handlers, even for an advert whose placement and scene are gone.
    RewardService& rewards() { return rewards_; }

    // The advert on screen now, for the window to draw its card: null when none shows.
    struct Showing {
        const Advert* advert = nullptr;
        double seconds_left = 0.0;  // until it closes by itself
        bool closable = false;      // a rewarded kind: the viewer may close it early, unrewarded
    };
    Showing showing() const;
    // The viewer closes the showing rewarded advert before its end: it closes now, without the
    // reward. Nothing happens for an interstitial or when nothing shows.
    void close_showing();

    // Takes over a showing advert whose placement is going away with its scene, and keeps it until
    // it closes: an advert shown as the player leaves a scene stays on screen over the next one, as
    // the log said it was shown. One that is not showing is dropped at once.
    void keep_until_closed(std::unique_ptr<Advert> advert);
    std::size_t kept_count() const { return kept_.size(); }

    // Events raised but not delivered yet, and network work not due yet (tests).
    bool idle() const;

    void before_frame_ticks(Engine& engine) override;
    void scene_closing(Engine& engine, Scene& scene) override;
    void component_destroyed(Engine& engine, const Component& component) override;

private:
    friend class Advert;
    struct Network;
    enum class JobKind { Initialize, Load, Show, CloseEarly };

    std::uint64_t enrol(Advert& advert);
    void leave(const Advert& advert);
    void post(JobKind kind, const Advert* advert, const std::string& ad_unit_id);
    void deliver(std::uint64_t advert_id, const AdEvent& event);

    Engine& engine_;
    AdConfig config_;
    std::unique_ptr<Network> network_;
    std::uint64_t next_id_ = 1;
    std::unordered_map<std::uint64_t, Advert*> adverts_;
    std::vector<std::function<void()>> on_initialized_;
    double next_due_;  // the earliest time at which the network has something to raise
    std::unique_ptr<RewardBasedVideo> reward_based_video_;
    std::unordered_map<std::uint64_t, double> shows_until_;  // advert id -> when its showing ends
    RewardService rewards_;
    std::vector<std::unique_ptr<Advert>> kept_;  // showing, their placements gone
};

}  // namespace splitrace::platform
