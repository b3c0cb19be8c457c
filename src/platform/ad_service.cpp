/*
 * Plays the part of an advert network and passes its events to the game on the main thread. A
 * request is stamped with the frame time and queued, expanded into timed events once something is
 * due, and collected by before_frame_ticks(), which hands each event to the advert, its
 * subscribers and then the reward keeper. The main thread's next_due_ decides whether the network
 * is asked at all, so each post must lower it far enough. Adverts are known to the network by id
 * only, so one may vanish while its events are still pending. The end of the code reads the
 * settings behind all this from JSON.
 */
#include "platform/ad_service.h"

#include <algorithm>
#include <cmath>
#include <condition_variable>
#include <limits>
#include <map>
#include <mutex>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/json_text.h"
#include "platform/log.h"
#include "platform/text_file.h"
#include "platform/scene.h"

namespace splitrace::platform {

namespace {

// Infinity works with min() and comparisons without a special case: any real time is earlier, and
// idle() can test for it exactly.
constexpr double never = std::numeric_limits<double>::infinity();
// Frame times are floats summed in a double: an advert due after 0.1 s must come on the fifth
// frame of 0.02 s, not the sixth.
constexpr double time_slack = 1e-6;

}  // namespace

// The simulated network. The main thread posts jobs (a load, a showing) stamped with the frame
// time; the worker turns each into timed events and raises those that are due when the main thread
// asks it to catch up to a time. The main thread waits for that answer, so an event is raised in the
// same frame on every run; it only asks when something is due, so a quiet network costs nothing.
struct AdService::Network {
    struct Job {
        JobKind kind;
        std::uint64_t advert;
        AdFormat format;
        std::string ad_unit_id;
        // A copy, so a settings change after the post does not alter a load or showing already
        // requested.
        AdNetworkSettings settings;
        double now;
    };
    struct Raised {
        std::uint64_t advert;  // 0: the initialisation finished
        AdEvent event;
    };

    // Guards the queues, the counters, the times and the stop flag, which both threads touch.
    std::mutex mutex;
    std::condition_variable asked_cv;
    std::condition_variable answered_cv;
    std::vector<Job> inbox;
    std::vector<Raised> outbox;
    double target_time = 0.0;
    // The worker has a request to answer while the two counters differ. Waiting on them rather
    // than on the bare notification makes early and spurious wake-ups harmless.
    std::uint64_t asked = 0;
    std::uint64_t answered = 0;
    double next_due = never;
    bool stop = false;
    std::thread thread;

    // Worker only.
    std::map<std::pair<double, std::uint64_t>, Raised> agenda;
    // Second half of the agenda key: events due at the same time come out in the order they were
    // added, and none replaces another.
    std::uint64_t sequence = 0;

    // A build without threads (the browser's) has no worker: the main thread answers itself.
    Network() {
#if !defined(__EMSCRIPTEN__) || defined(__EMSCRIPTEN_PTHREADS__)
        // Started in the constructor body, when the agenda and the sequence, declared after the
        // thread, already exist for run() to use.
        thread = std::thread([this] { run(); });
#endif
    }
    ~Network() {
        {
            // Set under the lock so the worker cannot miss it between testing its condition and
            // going to sleep. The lock is released before the join, since the worker needs it to
            // wake up and return.
            std::lock_guard lock(mutex);
            stop = true;
        }
        asked_cv.notify_one();
        if (thread.joinable()) thread.join();
    }

    void run() {
        std::unique_lock lock(mutex);
        for (;;) {
            asked_cv.wait(lock, [this] { return stop || asked != answered; });
            if (stop) return;
            answer();
            answered_cv.notify_one();
        }
    }

    // With the lock held: raises what is due by the target time.
    void answer() {
        // New jobs are expanded before anything is raised, so a load taking 0 seconds is answered
        // in the same request, and an early close still removes events that have just fallen due.
        for (const Job& job : inbox) expand(job);
        inbox.clear();
        while (!agenda.empty() && agenda.begin()->first.first <= target_time) {
            outbox.push_back(std::move(agenda.begin()->second));
            agenda.erase(agenda.begin());
        }
        next_due = agenda.empty() ? never : agenda.begin()->first.first;
        answered = asked;
    }

    void at(double time, std::uint64_t advert, AdEvent event) {
        agenda.emplace(std::make_pair(time, sequence++), Raised{advert, std::move(event)});
    }

    void expand(const Job& job) {
        const AdNetworkSettings& s = job.settings;
        switch (job.kind) {
            case JobKind::Initialize:
                at(job.now, 0, {});
                return;
            case JobKind::Load: {
                const double due = job.now + std::max(0.0, s.load_seconds);
                // Tested before the fill setting, so an empty identifier fails even when the
                // network has adverts to give.
                if (job.ad_unit_id.empty()) {
                    at(due, job.advert, {AdEventKind::FailedToLoad, "Invalid ad unit id", {}});
                } else if (!s.fill) {
                    at(due, job.advert, {AdEventKind::FailedToLoad, s.failure_message, {}});
                } else {
                    at(due, job.advert, {AdEventKind::Loaded, "", {}});
                }
                return;
            }
            case JobKind::Show: {
                // Only the Rewarded format can fail this way. The failure is then its whole
                // showing: no Opening and no Closed follow.
                if (job.format == AdFormat::Rewarded && s.show_fails) {
                    at(job.now, job.advert, {AdEventKind::FailedToShow, s.show_failure_message, {}});
                    return;
                }
                const bool rewarded = job.format != AdFormat::Interstitial;
                // A skipped advert never outlasts its full length: with 30 seconds of advert, a
                // skip at 5 closes it after 5, and a skip at 40 after 30.
                const double length = std::max(0.0, s.watch_to_end ? s.ad_seconds : std::min(s.skip_seconds, s.ad_seconds));
                at(job.now, job.advert, {AdEventKind::Opening, "", {}});
                if (job.format == AdFormat::RewardBasedVideo) at(job.now, job.advert, {AdEventKind::Started, "", {}});
                if (s.leave_application) at(job.now + length / 2.0, job.advert, {AdEventKind::LeftApplication, "", {}});
                const bool late = s.reward_delay_seconds > 0.0;
                // A reward without delay is due at the same moment as Closed and is added first,
                // so it arrives first. With a length of 30 and a delay of 2, Closed comes at 30
                // seconds and the reward at 32. A skipped advert earns nothing.
                if (rewarded && s.watch_to_end && !late) {
                    at(job.now + length, job.advert, {AdEventKind::UserEarnedReward, "", s.reward});
                }
                at(job.now + length, job.advert, {AdEventKind::Closed, "", {}});
                if (rewarded && s.watch_to_end && late) {
                    at(job.now + length + s.reward_delay_seconds, job.advert, {AdEventKind::UserEarnedReward, "", s.reward});
                }
                return;
            }
            case JobKind::CloseEarly: {
                // What the viewer would still have seen goes; the advert closes now.
                bool was_showing = false;
                // Load results stay; everything else pending for this advert goes, its reward
                // included. A Closed still on the agenda shows that the showing has not ended, so
                // a request that comes too late adds no second Closed.
                for (auto it = agenda.begin(); it != agenda.end();) {
                    if (it->second.advert == job.advert && it->second.event.kind != AdEventKind::Loaded &&
                        it->second.event.kind != AdEventKind::FailedToLoad) {
                        was_showing = was_showing || it->second.event.kind == AdEventKind::Closed;
                        it = agenda.erase(it);
                    } else {
                        ++it;
                    }
                }
                if (was_showing) at(job.now, job.advert, {AdEventKind::Closed, "", {}});
                return;
            }
        }
    }

    // Does not wake the worker: the job waits in the inbox until the next catch_up(). Its events
    // are timed from the stamp in the job, so the wait does not shift them.
    void post(Job job) {
        std::lock_guard lock(mutex);
        inbox.push_back(std::move(job));
    }

    // Main thread: has the worker raise everything due by `time`; gives the raised events and the
    // time of the next one.
    std::vector<Raised> catch_up(double time, double& next) {
        std::unique_lock lock(mutex);
        target_time = time;
        ++asked;
        if (thread.joinable()) {
            asked_cv.notify_one();
            // Waiting releases the lock, which lets the worker take it and answer.
            answered_cv.wait(lock, [this] { return answered == asked; });
        } else {
            answer();
        }
        next = next_due;
        std::vector<Raised> raised;
        // Leaves the outbox empty, so an event is handed over once.
        raised.swap(outbox);
        return raised;
    }
};

AdService::AdService(Engine& engine, AdConfig config)
    : engine_(engine), config_(std::move(config)), network_(std::make_unique<Network>()), next_due_(never),
      reward_based_video_(new RewardBasedVideo(*this)), rewards_(engine.store(), engine.log()) {}

AdService::~AdService() {
    // The adverts go while the maps that leave() erases from still exist; dropping the network
    // then stops and joins its worker.
    kept_.clear();
    reward_based_video_.reset();
    network_.reset();
}

const std::string& AdService::ad_unit_id(std::string_view placement) const {
    // Gives the returned reference something lasting to point at when the placement has no
    // identifier. A load with that empty string ends in FailedToLoad.
    static const std::string none;
    auto it = config_.ad_units.find(placement);
    return it == config_.ad_units.end() ? none : it->second;
}

void AdService::initialize(std::function<void()> on_complete) {
    // Callbacks run from a later before_frame_ticks(), not inside this call. Those queued before
    // the first answer all run with it, and a second answer finds the list empty.
    on_initialized_.push_back(std::move(on_complete));
    post(JobKind::Initialize, nullptr, "");
}

std::unique_ptr<InterstitialAd> AdService::create_interstitial(std::string ad_unit_id) {
    return std::unique_ptr<InterstitialAd>(new InterstitialAd(*this, std::move(ad_unit_id)));
}

std::unique_ptr<RewardedAd> AdService::create_rewarded(std::string ad_unit_id) {
    return std::unique_ptr<RewardedAd>(new RewardedAd(*this, std::move(ad_unit_id)));
}

// Stores a plain pointer without ownership, so the advert must leave() before it is destroyed.
// deliver() takes id 0 for the end of initialisation, so no advert may be given that id.
std::uint64_t AdService::enrol(Advert& advert) {
    const std::uint64_t id = next_id_++;
    adverts_.emplace(id, &advert);
    return id;
}

void AdService::leave(const Advert& advert) {
    adverts_.erase(advert.id_);
    shows_until_.erase(advert.id_);
}

void AdService::post(JobKind kind, const Advert* advert, const std::string& ad_unit_id) {
    const double now = engine_.clock().unscaled_time();
    const AdNetworkSettings& s = config_.network;
    // Must be no later than the first event expand() makes of this job, or that event would be
    // raised late. A load posted at 10 seconds with load_seconds 2 is first due at 12; the other
    // kinds are due at once.
    const double first_due = kind == JobKind::Load ? now + std::max(0.0, s.load_seconds) : now;
    next_due_ = std::min(next_due_, first_due);
    if (kind == JobKind::Show && advert) {
        // As the network will time it: to the end, or to where the viewer skips.
        const double length = std::max(0.0, s.watch_to_end ? s.ad_seconds : std::min(s.skip_seconds, s.ad_seconds));
        // Kept on the main thread so that showing() can work out the remaining time without asking
        // the worker.
        shows_until_[advert->id_] = now + length;
    }
    network_->post({kind, advert ? advert->id_ : 0, advert ? advert->format_ : AdFormat::Interstitial, ad_unit_id,
                    s, now});
}

bool AdService::idle() const { return next_due_ == never; }

void AdService::keep_until_closed(std::unique_ptr<Advert> advert) {
    // An advert that is not showing is destroyed on return, as the parameter owns it. One that is
    // showing stays until deliver() sees it close or fail to show.
    if (advert && advert->is_showing()) kept_.push_back(std::move(advert));
}

AdService::Showing AdService::showing() const {
    const double now = engine_.clock().unscaled_time();
    for (const auto& [id, advert] : adverts_) {
        if (!advert->is_showing()) continue;
        auto until = shows_until_.find(id);
        Showing s;
        s.advert = advert;
        // Clamped because Closed is delivered on a frame, usually a little after it is due: an end
        // at 40.00 seen at 40.01 gives 0 seconds left.
        s.seconds_left = until == shows_until_.end() ? 0.0 : std::max(0.0, until->second - now);
        s.closable = advert->format() != AdFormat::Interstitial;
        return s;
    }
    return {};
}

void AdService::close_showing() {
    const Showing s = showing();
    if (!s.advert || !s.closable) return;
    // Only a request: the Closed event arrives with the next before_frame_ticks().
    post(JobKind::CloseEarly, s.advert, s.advert->ad_unit_id());
}

void AdService::before_frame_ticks(Engine&) {
    const double now = engine_.clock().unscaled_time() + time_slack;
    if (next_due_ > now) return;
    // catch_up() sets next_due_ before the first delivery, so a handler that posts a new job can
    // lower it again without being overwritten.
    for (const Network::Raised& raised : network_->catch_up(now, next_due_)) deliver(raised.advert, raised.event);
}

void AdService::deliver(std::uint64_t advert_id, const AdEvent& event) {
    if (advert_id == 0) {
        std::vector<std::function<void()>> callbacks;
        // Emptied before the calls, so a callback may call initialize() again without disturbing
        // this loop.
        callbacks.swap(on_initialized_);
        for (auto& callback : callbacks)
            if (callback) callback();
        return;
    }
    // Tells the reward keeper whether any handler ran. An event for an advert that has left still
    // reaches it, with false.
    bool handled = false;
    auto it = adverts_.find(advert_id);
    if (it != adverts_.end()) {  // else its placement is gone, maybe with its scene
        Advert& advert = *it->second;
        advert.apply(event);
        // A copy, because a handler may change the subscriptions or destroy the advert that holds
        // them. One unsubscribed by an earlier handler during this event is still called, as long
        // as the advert remains.
        std::vector<Advert::Handler> handlers;
        for (const Advert::Subscription& s : advert.subscriptions_)
            if (s.kind == event.kind) handlers.push_back(s.handler);
        for (const Advert::Handler& handler : handlers) {
            // A handler may replace its own advert (a fresh rewarded advert after a close).
            if (!adverts_.contains(advert_id)) break;
            handler(event);
            handled = true;
        }
    }
    // After the handlers, so a placement's log line comes before the payment it announces.
    rewards_.heard(advert_id, event, handled);
    // A kept advert has done its showing once it closes (or could not show).
    if (event.kind == AdEventKind::Closed || event.kind == AdEventKind::FailedToShow)
        std::erase_if(kept_, [advert_id](const std::unique_ptr<Advert>& a) { return a->id() == advert_id; });
}

void AdService::scene_closing(Engine&, Scene& scene) {
    // The adverts themselves stay enrolled and keep taking events; only the subscriptions tied to
    // the closing scene are dropped.
    for (auto& [id, advert] : adverts_) advert->unsubscribe_scene(scene);
}

void AdService::component_destroyed(Engine&, const Component& component) {
    for (auto& [id, advert] : adverts_) advert->unsubscribe(component);
}

std::string apply_ad_settings(AdNetworkSettings& settings, const nlohmann::ordered_json& values) {
    if (!values.is_object()) return "expected an object of ad network settings";
    // Changes go to a copy that replaces the settings only after every key has passed, so a bad
    // value leaves them all as they were. Keys not named keep their present value, and an empty
    // result means success.
    AdNetworkSettings s = settings;
    for (const auto& item : values.items()) {
        // Plain references, not a structured binding: clang 14 does not let a lambda capture a binding.
        const std::string& key = item.key();
        const nlohmann::ordered_json& value = item.value();
        const auto number = [&](double& field) {
            // The type is tested first, since converting a string would throw. Infinity is refused
            // because these values are added to times, where it means never.
            if (!value.is_number() || !std::isfinite(value.get<double>()) || value.get<double>() < 0.0) return false;
            field = value.get<double>();
            return true;
        };
        const auto flag = [&](bool& field) {
            if (!value.is_boolean()) return false;
            field = value.get<bool>();
            return true;
        };
        const auto text = [&](std::string& field) {
            if (!value.is_string()) return false;
            field = value.get<std::string>();
            return true;
        };
        bool good;
        if (key == "fill") good = flag(s.fill);
        else if (key == "load_seconds") good = number(s.load_seconds);
        else if (key == "failure_message") good = text(s.failure_message);
        else if (key == "ad_seconds") good = number(s.ad_seconds);
        else if (key == "watch_to_end") good = flag(s.watch_to_end);
        else if (key == "skip_seconds") good = number(s.skip_seconds);
        else if (key == "show_fails") good = flag(s.show_fails);
        else if (key == "show_failure_message") good = text(s.show_failure_message);
        else if (key == "leave_application") good = flag(s.leave_application);
        else if (key == "reward_delay_seconds") good = number(s.reward_delay_seconds);
        else if (key == "reward_type") good = text(s.reward.type);
        else if (key == "reward_amount") good = number(s.reward.amount);
        else return "unknown ad network setting \"" + key + "\"";
        if (!good) return "bad value for ad network setting \"" + key + "\": " + value.dump();
    }
    settings = std::move(s);
    return {};
}

LoadedAdConfig read_ad_config(const std::filesystem::path& file) {
    LoadedAdConfig loaded;
    const auto fault = [&](const std::string& what) {
        // Keys come from the file and may hold a line break; the message stays one line.
        loaded.error = one_line("ads configuration " + file.string() + ": " + what);
        return loaded;
    };
    // A few identifiers and numbers.
    constexpr std::uintmax_t max_bytes = 64 << 10;
    const ReadText read = read_text_file(file, max_bytes);
    if (!read.text) return fault(read.fault);
    nlohmann::ordered_json json;
    if (std::string why = parse_json(*read.text, json); !why.empty()) return fault(why);
    if (!json.is_object()) return fault("expected a JSON object");
    AdConfig config;
    for (const auto& [key, value] : json.items()) {
        if (key == "ad_units") {
            if (!value.is_object()) return fault("\"ad_units\" must be an object of identifiers");
            for (const auto& [placement, id] : value.items()) {
                // An empty identifier is refused here because ad_unit_id() uses the empty string
                // for a placement that has none.
                if (!id.is_string() || id.get<std::string>().empty())
                    return fault("ad unit \"" + placement + "\" must be a non-empty string");
                config.ad_units.emplace(placement, id.get<std::string>());
            }
        } else if (key == "network") {
            if (std::string why = apply_ad_settings(config.network, value); !why.empty()) return fault(why);
        } else {
            // A misspelt key is reported rather than ignored, and fails the whole file.
            return fault("unknown key \"" + key + "\"");
        }
    }
    // Filled in only once the whole file has passed, so a fault never hands out a half-read
    // configuration.
    loaded.config = std::move(config);
    return loaded;
}

}  // namespace splitrace::platform
