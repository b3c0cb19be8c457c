// Pays what rewarded adverts earn into the settings store. A placement names, as it shows its
// advert, an int key and an amount; when the network reports the reward for that showing, the
// amount is added once, through the store's atomic add. The payment does not depend on the
// placement: the reward may come after the advert closed, after the placement dropped it, or after
// its scene changed, and it is still paid exactly once. Owned by the ad service, which lives for the
// whole run and tells it every event after the advert's own handlers. Main thread only.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <unordered_map>

namespace splitrace::platform {

class Advert;
class Log;
class SettingsStore;
struct AdEvent;
struct Reward;

class RewardService {
public:
    RewardService(SettingsStore& store, Log& log) : store_(store), log_(log) {}
    RewardService(const RewardService&) = delete;
    RewardService& operator=(const RewardService&) = delete;

    // The line a placement logs for a reward, made from what the network reported.
    using Announcement = std::function<std::string(const Reward& reward)>;

    // The reward of `advert`'s coming showing adds `amount` to the int under `key`. Asking again
    // before that reward replaces the earlier request: one showing pays once. When no handler of
    // the advert hears the reward (it came after the placement dropped the advert, or after its
    // scene closed), the service logs `announce`'s line itself, before it pays: the log says what
    // the player was given, whenever it comes.
    void pay_on_reward(const Advert& advert, std::string key, int amount, Announcement announce = {});
    // Whether a payment for `advert` (by its id) still waits for its reward.
    bool pending(std::uint64_t advert_id) const { return grants_.contains(advert_id); }
    std::size_t pending_count() const { return grants_.size(); }

    // The ad service: an event for advert `advert_id`, delivered after the advert's handlers;
    // `handled` when one of them heard it.
    void heard(std::uint64_t advert_id, const AdEvent& event, bool handled);

private:
    struct Grant {
        std::string key;
        int amount;
        Announcement announce;
    };
    SettingsStore& store_;
    Log& log_;
    // A grant ends with its reward or a failed showing. An advert closed without one keeps its grant,
    // since a network may report the reward after the close; there is one per showing at most.
    std::unordered_map<std::uint64_t, Grant> grants_;
};

}  // namespace splitrace::platform
