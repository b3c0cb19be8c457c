// The ad service over its simulated network: load delays, fill and failure, the events of a showing
// for each format, delivery on the main thread before the frame ticks, and handlers that must not
// outlive their scene or their advert.
#include <gtest/gtest.h>

#include <fstream>
#include <thread>

#include <nlohmann/json.hpp>

#include "platform/ad_service.h"
#include "platform/scene.h"
#include "support/headless_scene.h"

namespace splitrace::platform {
namespace {

// Turns an event kind into the word the journal lines are compared by. The switch has no default,
// so a compiler that warns about unhandled enumerators will point at a newly added kind; a value
// outside the list comes back as "?".
std::string name_of(AdEventKind kind) {
    switch (kind) {
        case AdEventKind::Loaded: return "loaded";
        case AdEventKind::FailedToLoad: return "failed to load";
        case AdEventKind::Opening: return "opening";
        case AdEventKind::FailedToShow: return "failed to show";
        case AdEventKind::Started: return "started";
        case AdEventKind::UserEarnedReward: return "reward";
        case AdEventKind::Closed: return "closed";
        case AdEventKind::LeftApplication: return "left";
    }
    return "?";
}

// Journal::listen subscribes once per entry and the destroyed-component test counts subscriptions
// against this array's size, so a kind left out of it would go unheard in every journal.
constexpr AdEventKind every_kind[] = {AdEventKind::Loaded,          AdEventKind::FailedToLoad, AdEventKind::Opening,
                                      AdEventKind::FailedToShow,    AdEventKind::Started,      AdEventKind::UserEarnedReward,
                                      AdEventKind::Closed,          AdEventKind::LeftApplication};

// Notes each event with the frame it came in, and each frame tick, in one journal.
class Journal : public Component {
public:
    std::vector<std::string> lines;
    // Makes one subscription per kind with this component as the owner. The handler captures a
    // bare pointer to the journal, so it is only valid while the journal lives; two tests below
    // destroy a listening journal to check that its handlers go with it.
    void listen(Advert& advert) {
        for (AdEventKind kind : every_kind) {
            advert.subscribe(*this, kind, [this](const AdEvent& e) {
                std::string line = name_of(e.kind);
                // A line is the kind's name, then the message if there is one, then the reward
                // type for a reward, giving for example "failed to load No fill" or "reward
                // coins".
                if (!e.message.empty()) line += " " + e.message;
                if (e.kind == AdEventKind::UserEarnedReward) line += " " + e.reward.type;
                lines.push_back(line);
                // Kept beside the line so that a test can check afterwards which thread ran each
                // handler.
                threads.push_back(std::this_thread::get_id());
            });
        }
    }
    std::vector<std::thread::id> threads;
    // Off by default, so tests that compare the whole journal see advert events alone; the
    // ordering test switches it on to interleave the ticks.
    bool note_frames = false;

protected:
    void frame_tick() override {
        if (note_frames) lines.push_back("frame");
    }
};

// Member order matters here: members are initialised in the order they are declared, and both
// references are obtained from game, so game has to come first. The journal is an object of the
// scene, which means its reference dangles once another scene is opened.
struct AdRig {
    testing::HeadlessScene game;
    AdService& ads;
    Journal& journal;
    explicit AdRig(AdNetworkSettings network = {})
        : ads(game.engine().add_service(std::make_unique<AdService>(game.engine(), AdConfig{network, {}}))),
          journal(game.add_object("Journal").add<Journal>()) {
        // This frame passes before the test body starts, so the frame counts in the tests begin
        // after it.
        game.run_frames(1);
    }
};

TEST(AdService, ALoadFillsOrFailsAfterItsDelay) {
    struct Case {
        const char* what;
        bool fill;
        std::string unit;
        const char* event;
        bool loaded;
    };
    const Case cases[] = {
        {"fill", true, "unit", "loaded", true},
        {"no fill", false, "unit", "failed to load No fill", false},
        {"no ad unit configured", true, "", "failed to load Invalid ad unit id", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdNetworkSettings network;
        network.fill = c.fill;
        // A frame is 0.02 s, so a load of 0.5 s is due on the 25th frame: 24 frames reach 0.48 s
        // and must show nothing, and one more brings the answer. The row with an empty ad unit
        // waits just as long for its failure.
        network.load_seconds = 0.5;
        AdRig rig(network);
        auto ad = rig.ads.create_interstitial(c.unit);
        rig.journal.listen(*ad);
        ad->load({});
        rig.game.run_frames(24);  // 0.48 s
        EXPECT_TRUE(rig.journal.lines.empty());
        EXPECT_FALSE(ad->is_loaded());
        rig.game.run_frames(1);
        // Comparing the whole list also catches a second event or one of another kind, not just a
        // missing one.
        EXPECT_EQ(rig.journal.lines, std::vector<std::string>{c.event});
        EXPECT_EQ(ad->is_loaded(), c.loaded);
        // Once the load has been answered, by a fill or by a failure, the service has nothing left
        // in flight.
        EXPECT_TRUE(rig.ads.idle());
    }
}

TEST(AdService, AShowingRaisesTheEventsOfItsFormat) {
    struct Case {
        const char* what;
        AdFormat format;
        bool watch_to_end;
        bool show_fails;
        bool leave;
        std::vector<std::string> events;
    };
    const Case cases[] = {
        {"interstitial", AdFormat::Interstitial, true, false, false, {"opening", "closed"}},
        {"interstitial tapped", AdFormat::Interstitial, true, false, true, {"opening", "left", "closed"}},
        {"interstitial skipped", AdFormat::Interstitial, false, false, false, {"opening", "closed"}},
        {"rewarded watched", AdFormat::Rewarded, true, false, false, {"opening", "reward coins", "closed"}},
        {"rewarded closed early", AdFormat::Rewarded, false, false, false, {"opening", "closed"}},
        {"rewarded fails to show", AdFormat::Rewarded, true, true, false, {"failed to show Internal error"}},
        {"rewarded, reward after the close", AdFormat::Rewarded, true, false, false, {"opening", "closed", "reward coins"}},
        {"reward-based video", AdFormat::RewardBasedVideo, true, false, false, {"opening", "started", "reward coins", "closed"}},
        {"reward-based video skipped", AdFormat::RewardBasedVideo, false, false, false, {"opening", "started", "closed"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdNetworkSettings network;
        network.load_seconds = 0.0;
        network.ad_seconds = 2.0;
        network.watch_to_end = c.watch_to_end;
        network.show_fails = c.show_fails;
        network.leave_application = c.leave;
        // The reward delay has no column in the table; it is switched on by the ending of the
        // row's name, so renaming that row would change what it tests.
        if (std::string_view(c.what).ends_with("after the close")) network.reward_delay_seconds = 0.5;
        AdRig rig(network);
        // Interstitial and rewarded adverts belong to the caller and are held here, while the
        // reward-based video belongs to the service and is only pointed at. Being declared after
        // the rig, the owned advert is destroyed before it.
        std::unique_ptr<Advert> owned;
        Advert* ad;
        if (c.format == AdFormat::Interstitial) {
            auto i = rig.ads.create_interstitial("unit");
            i->load({});
            owned = std::move(i);
            ad = owned.get();
        } else if (c.format == AdFormat::Rewarded) {
            auto r = rig.ads.create_rewarded("unit");
            r->load({});
            owned = std::move(r);
            ad = owned.get();
        } else {
            rig.ads.reward_based_video().load({}, "unit");
            ad = &rig.ads.reward_based_video();
        }
        // Even a load with no delay is only answered at a delivery, so one frame has to pass
        // before the advert can be shown.
        rig.game.run_frames(1);
        ASSERT_TRUE(ad->is_loaded());
        // Listening starts after the load has been answered, which is why none of the expected
        // lists contains "loaded".
        rig.journal.listen(*ad);
        ad->show();
        EXPECT_FALSE(ad->is_loaded());  // used up by the showing
        ad->show();                     // a second show while it plays does nothing
        // 150 frames are 3 s, enough for the 2 s advert and the 0.5 s reward delay, with time left
        // over in which a stray extra event would show up.
        rig.game.run_frames(150);
        EXPECT_EQ(rig.journal.lines, c.events);
        EXPECT_FALSE(ad->is_loaded());
        EXPECT_FALSE(ad->is_showing());
        for (std::thread::id id : rig.journal.threads) EXPECT_EQ(id, std::this_thread::get_id());
    }
}

TEST(AdService, TheShowingAdvertCountsDownAndARewardedOneClosesEarlyWithoutItsReward) {
    AdNetworkSettings network;
    network.load_seconds = 0.0;
    network.ad_seconds = 2.0;
    AdRig rig(network);
    auto rewarded = rig.ads.create_rewarded("unit");
    auto interstitial = rig.ads.create_interstitial("unit");
    rewarded->load({});
    interstitial->load({});
    rig.game.run_frames(1);
    // Both adverts are loaded by now, but a loaded advert does not count as showing.
    EXPECT_EQ(rig.ads.showing().advert, nullptr);

    rig.journal.listen(*rewarded);
    rewarded->show();
    rig.game.run_frames(50);  // 1 s of 2
    const AdService::Showing on_screen = rig.ads.showing();
    EXPECT_EQ(on_screen.advert, rewarded.get());
    EXPECT_TRUE(on_screen.closable);
    // 50 frames of 0.02 s use up 1 s of the 2 s. The tolerance of 0.03 leaves room for being one
    // frame out.
    EXPECT_NEAR(on_screen.seconds_left, 1.0, 0.03);
    rig.ads.close_showing();
    // The close reaches the handlers at the next delivery, so a frame is run before looking at the
    // journal.
    rig.game.run_frames(1);
    EXPECT_EQ(rig.journal.lines, (std::vector<std::string>{"opening", "closed"}));
    EXPECT_EQ(rig.ads.showing().advert, nullptr);
    // Two more seconds carry the clock past the moment the advert would have ended by itself, so a
    // reward or second close left in the queue would be journalled here.
    rig.game.run_frames(100);  // nothing of the showing is left to come
    EXPECT_EQ(rig.journal.lines, (std::vector<std::string>{"opening", "closed"}));

    // An interstitial is sat through: closing does nothing.
    interstitial->show();
    rig.game.run_frames(1);
    EXPECT_FALSE(rig.ads.showing().closable);
    rig.ads.close_showing();
    // Together with the frame above this makes 51 frames, or 1.02 s of the 2 s, so the
    // interstitial must still be up despite the request to close it. The 60 frames that follow
    // bring it to 2.22 s, past its end.
    rig.game.run_frames(50);
    EXPECT_TRUE(interstitial->is_showing());
    rig.game.run_frames(60);
    EXPECT_FALSE(interstitial->is_showing());
}

TEST(AdService, EventsArriveBeforeTheFrameTicksOfTheFrameTheyAreDueIn) {
    AdNetworkSettings network;
    network.load_seconds = 0.1;
    AdRig rig(network);
    auto ad = rig.ads.create_rewarded("unit");
    rig.journal.listen(*ad);
    // Set after the rig has run its own first frame, so that frame leaves no line and the journal
    // holds just the five run below.
    rig.journal.note_frames = true;
    ad->load({});
    rig.game.run_frames(5);
    // The load of 0.1 s falls due in the fifth frame. Its event stands before that frame's tick,
    // so a component ticking in the frame already sees the result.
    const std::vector<std::string> expected = {"frame", "frame", "frame", "frame", "loaded", "frame"};
    EXPECT_EQ(rig.journal.lines, expected);
}

TEST(AdService, HandlersOfAClosedSceneNeverRunOnTheAppWideVideo) {
    AdNetworkSettings network;
    network.load_seconds = 0.2;
    AdRig rig(network);
    RewardBasedVideo& video = rig.ads.reward_based_video();
    rig.journal.listen(video);
    video.load({}, "unit");
    rig.game.engine().open_scene(rig.game.engine().make_scene("Next race"));  // the journal is gone
    // Checked before another frame runs: the subscriptions go as the scene is replaced, not at the
    // next delivery. From here on rig.journal must not be touched.
    EXPECT_EQ(video.subscription_count(), 0u);
    // 20 frames are 0.4 s, so the 0.2 s load is answered well after its listener has gone.
    rig.game.run_frames(20);
    EXPECT_TRUE(video.is_loaded());  // the video itself outlives the scene
}

TEST(AdService, HandlersOfADestroyedComponentNeverRun) {
    AdNetworkSettings network;
    network.load_seconds = 0.1;
    AdRig rig(network);
    RewardBasedVideo& video = rig.ads.reward_based_video();
    // A second listener on the same video shows that destroying one component removes its own
    // subscriptions and leaves those of the other in place.
    Journal& gone = rig.game.add_object("Gone").add<Journal>();
    gone.listen(video);
    rig.journal.listen(video);
    video.load({}, "unit");
    gone.object().destroy();  // mid-scene, with a load in flight on the app-wide video
    rig.game.run_frames(20);
    EXPECT_TRUE(video.is_loaded());
    EXPECT_EQ(rig.journal.lines, std::vector<std::string>{"loaded"});
    EXPECT_EQ(video.subscription_count(), std::size(every_kind));  // only the journal's are left
}

TEST(AdService, AnAdvertGoneWithEventsInFlightHearsNothing) {
    AdRig rig;
    auto ad = rig.ads.create_interstitial("unit");
    int heard = 0;
    // The owner of this subscription, the journal, stays alive throughout, so only the end of the
    // advert itself can silence the handler.
    ad->subscribe(rig.journal, AdEventKind::Loaded, [&heard](const AdEvent&) { ++heard; });
    ad->load({});
    ad.reset();
    // The rig uses the default settings, whose load takes 1 s, so 2 s of frames go well past the
    // time the event would have come.
    rig.game.run_frames(100);
    EXPECT_EQ(heard, 0);
}

TEST(AdService, AHandlerMayReplaceItsOwnAdvert) {
    AdNetworkSettings network;
    network.load_seconds = 0.0;
    network.ad_seconds = 0.1;
    AdRig rig(network);
    std::unique_ptr<RewardedAd> ad = rig.ads.create_rewarded("unit");
    int later_handlers = 0;
    // Assigning to ad destroys the old advert while its Closed event is still being delivered, so
    // the delivery must not touch that advert or its handler list after this handler returns. The
    // new advert gets no handlers, so the replacement happens once.
    ad->subscribe(rig.journal, AdEventKind::Closed, [&](const AdEvent&) {
        ad = rig.ads.create_rewarded("unit");  // the one being delivered dies here
        ad->load({});
    });
    // Registered second on the same advert and kind, so it is still waiting its turn when the
    // first handler destroys the advert, and must then be skipped.
    ad->subscribe(rig.journal, AdEventKind::Closed, [&](const AdEvent&) { ++later_handlers; });
    ad->load({});
    rig.game.run_frames(1);
    ad->show();
    rig.game.run_frames(10);
    EXPECT_EQ(later_handlers, 0);
    // By now ad is the replacement: the 0.1 s showing closed within the 10 frames, and the load
    // begun inside the handler was answered in those left over.
    EXPECT_TRUE(ad->is_loaded());
}

TEST(RewardService, AShowingsRewardIsPaidOnceWhateverBecameOfItsAdvertOrScene) {
    struct Case {
        const char* what;
        bool watch_to_end;
        bool show_fails;
        double reward_delay;  // s after the close
        bool drop_advert;     // the placement drops it mid-showing (its replacement, or its end)
        bool change_scene;    // mid-showing
        int paid;
    };
    const Case cases[] = {
        {"watched, advert kept", true, false, 0.0, false, false, 20},
        {"watched, advert dropped mid-showing", true, false, 0.0, true, false, 20},
        {"watched, scene changed mid-showing", true, false, 0.0, true, true, 20},
        {"reward after the close, advert dropped", true, false, 0.5, true, false, 20},
        {"closed early", false, false, 0.0, false, false, 0},
        {"failed to show", true, true, 0.0, false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdNetworkSettings network;
        network.load_seconds = 0.0;
        network.ad_seconds = 1.0;
        network.watch_to_end = c.watch_to_end;
        network.show_fails = c.show_fails;
        network.reward_delay_seconds = c.reward_delay;
        AdRig rig(network);
        auto ad = rig.ads.create_rewarded("unit");
        ad->load({});
        rig.game.run_frames(1);
        rig.ads.rewards().pay_on_reward(*ad, "Coins", 20);
        // The second request must not add up with the first: a watched showing pays 20, not 40.
        rig.ads.rewards().pay_on_reward(*ad, "Coins", 20);  // asked twice for one showing
        ad->show();
        // Taken while the advert exists, because some rows destroy it before the service is asked
        // about this showing.
        const std::uint64_t id = ad->id();
        // 0.2 s into an advert of 1 s, so dropping it or changing the scene happens in the middle
        // of the showing. The 100 frames afterwards cover the remaining 0.8 s and the longest
        // reward delay of 0.5 s.
        rig.game.run_frames(10);
        if (c.drop_advert) ad.reset();
        if (c.change_scene) rig.game.engine().open_scene(rig.game.engine().make_scene("Race"));
        rig.game.run_frames(100);
        EXPECT_EQ(rig.game.store().get_int("Coins"), c.paid);
        // A reward can arrive after the close, so a close without one keeps the payment pending,
        // while a paid reward or a failure to show ends it. In this table only the row closed
        // early has watch_to_end false, which is why the flag can stand for the expected answer.
        EXPECT_EQ(rig.ads.rewards().pending(id), !c.watch_to_end) << "only an unrewarded close may still be paid";
    }
}

TEST(RewardService, ACreditPastTheTopOfTheRangeWritesNothing) {
    AdNetworkSettings network;
    network.load_seconds = 0.0;
    network.ad_seconds = 0.1;
    AdRig rig(network);
    // This leaves room for 10 more below the largest 32-bit int, so a credit of 20 does not fit.
    // The balance must stay as it was, neither wrapped round nor topped up to the limit.
    rig.game.store().set_int("Coins", 2147483647 - 10);
    auto ad = rig.ads.create_rewarded("unit");
    ad->load({});
    rig.game.run_frames(1);
    rig.ads.rewards().pay_on_reward(*ad, "Coins", 20);
    ad->show();
    rig.game.run_frames(20);
    EXPECT_EQ(rig.game.store().get_int("Coins"), 2147483647 - 10);
}

TEST(AdService, InitialiseCompletesOnTheMainThreadAtTheNextDelivery) {
    AdRig rig;
    bool done = false;
    rig.ads.initialize([&done] { done = true; });
    // The callback must not run inside the initialize call itself; it waits for the delivery of
    // the next frame.
    EXPECT_FALSE(done);
    rig.game.run_frames(1);
    EXPECT_TRUE(done);
}

TEST(AdSettings, BadKeysAndValuesAreNamedAndChangeNothing) {
    struct Case {
        const char* json;
        const char* fault;  // empty: accepted
    };
    const Case cases[] = {
        {R"({"fill": false, "load_seconds": 0.5, "watch_to_end": false})", ""},
        {R"({"fill": "no"})", "bad value for ad network setting \"fill\": \"no\""},
        {R"({"load_seconds": -1})", "bad value for ad network setting \"load_seconds\": -1"},
        {R"({"fil": true})", "unknown ad network setting \"fil\""},
        {R"([1])", "expected an object of ad network settings"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        AdNetworkSettings settings;
        const std::string fault = apply_ad_settings(settings, nlohmann::ordered_json::parse(c.json));
        EXPECT_EQ(fault, c.fault);
        if (fault.empty()) {
            // The accepted row sets values that differ from the defaults of true and 1.0 checked
            // in the other branch, so a setting that was ignored and one that was wrongly applied
            // can both be told apart.
            EXPECT_FALSE(settings.fill);
            EXPECT_DOUBLE_EQ(settings.load_seconds, 0.5);
        } else {
            EXPECT_TRUE(settings.fill);
            EXPECT_DOUBLE_EQ(settings.load_seconds, 1.0);
        }
    }
}

TEST(AdConfig, ABrokenFileIsOneLineNamingIt) {
    const std::filesystem::path file = std::filesystem::temp_directory_path() / "splitrace-ads-test.json";
    struct Case {
        const char* content;
        const char* fault_ends_with;
    };
    const Case cases[] = {
        {R"({"ad_units": {"free_coins": 3}})", "ad unit \"free_coins\" must be a non-empty string"},
        {R"({"network": {"fill": 1}})", "bad value for ad network setting \"fill\": 1"},
        {R"({"adunits": {}})", "unknown key \"adunits\""},
        {R"({"ad_units": )", "expected '[', '{', or a literal"},  // worded by the parser, without its id
        {R"({"network": {"ad_seconds": 1e400}})", "not valid JSON: number overflow parsing '1e400'"},
        {"{\"ad\\nunits\": {}}", "unknown key \"ad units\""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.content);
        // The temporary stream is destroyed at the end of this statement, which flushes and closes
        // the file before it is read. Opening it anew also empties it, so nothing of the previous
        // row remains.
        std::ofstream(file) << c.content;
        const LoadedAdConfig loaded = read_ad_config(file);
        // Searching backwards from position 0 can only match at the start, so this checks that the
        // message begins with the file's path.
        EXPECT_EQ(loaded.error.rfind("ads configuration " + file.string() + ": ", 0), 0u) << loaded.error;
        EXPECT_TRUE(loaded.error.ends_with(c.fault_ends_with)) << loaded.error;
        // The last row puts an escaped line break inside a key. Parsing turns it into a real one,
        // and the message has to show it as a space to stay on one line.
        EXPECT_EQ(loaded.error.find('\n'), std::string::npos);
        EXPECT_EQ(loaded.error.find("[json.exception"), std::string::npos);
        EXPECT_TRUE(loaded.config.ad_units.empty());
    }
    std::filesystem::remove(file);
    // With the file removed, reading it must also report an error instead of passing as an empty
    // configuration.
    EXPECT_NE(read_ad_config(file).error, "");
}

}  // namespace
}  // namespace splitrace::platform
