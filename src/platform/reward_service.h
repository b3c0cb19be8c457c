// Pays what rewarded adverts earn into the settings store. A placement names, as it shows its
// advert, an int key and an amount; when the network reports the reward for that showing, the
// amount is added once, through the store's atomic add. The payment does not depend on the
// placement: the reward may come after the advert closed, after the placement dropped it, or after
// its scene changed, and it is still paid exactly once. Owned by the ad service, which lives for the
// whole run and tells it every event after the advert's own handlers. Main thread only.
#pragma once

#include <cstdint>
#include <string>
#include <unordered_map>

namespace splitrace::platform {

class Advert;
class SettingsStore;
struct AdEvent;

class RewardService {
public:
    explicit RewardService(SettingsStore& store) : store_(store) {}
    RewardService(const RewardService&) = delete;
    RewardService& operator=(const RewardService&) = delete;

    // The reward of `advert`'s coming showing adds `amount` to the int under `key`. Asking again
    // before that reward replaces the earlier request: one showing pays once.
    void pay_on_reward(const Advert& advert, std::string key, int amount);
    // Whether a payment for `advert` (by its id) still waits for its reward.
    bool pending(std::uint64_t advert_id) const { return grants_.contains(advert_id); }
    std::size_t pending_count() const { return grants_.size(); }

    // The ad service: an event for advert `advert_id`, delivered after the advert's handlers.
    void heard(std::uint64_t advert_id, const AdEvent& event);

private:
    struct Grant {
        std::string key;
        int amount;
    };
    SettingsStore& store_;
    // A grant ends with its reward or a failed showing. An advert closed without one keeps its grant,
    // since a network may report the reward after the close; there is one per showing at most.
    std::unordered_map<std::uint64_t, Grant> grants_;
};

}  // namespace splitrace::platform
