#include "platform/reward_service.h"

#include <limits>

#include "platform/advert.h"
#include "platform/log.h"
#include "platform/settings_store.h"

namespace splitrace::platform {

void RewardService::pay_on_reward(const Advert& advert, std::string key, int amount, Announcement announce) {
    grants_.insert_or_assign(advert.id(), Grant{std::move(key), amount, std::move(announce)});
}

void RewardService::heard(std::uint64_t advert_id, const AdEvent& event, bool handled) {
    if (event.kind != AdEventKind::UserEarnedReward && event.kind != AdEventKind::FailedToShow) return;
    auto it = grants_.find(advert_id);
    if (it == grants_.end()) return;  // nothing asked, or already paid
    const Grant grant = std::move(it->second);
    grants_.erase(it);
    if (event.kind != AdEventKind::UserEarnedReward) return;
    if (!handled && grant.announce) log_.write(grant.announce(event.reward));
    // No floor for a credit; past the top of the int range the store writes nothing rather than wrap.
    store_.add_int(grant.key, grant.amount, std::numeric_limits<int>::min());
}

}  // namespace splitrace::platform
