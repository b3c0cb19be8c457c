// The rewarded placements over the simulated network: each event's log line in order, each
// placement's benefit after an advert watched to the end and none after one closed early, and
// rewards that cross a scene change: paid once, and never to a component of the closed scene.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ads/CityRewardedAd.h"
#include "ads/FreeCoins.h"
#include "ads/GetNitroAd.h"
#include "ads/TryACarAd.h"
#include "ads/TryACarAdP2.h"
#include "menus/CoolCarSelectionP1.h"
#include "menus/CoolCarSelectionP2.h"
#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/scene.h"
#include "platform/scene_build.h"
#include "platform/scene_loader.h"
#include "state/progress_keys.h"
#include "support/headless_scene.h"

namespace splitrace::ads {
namespace {

// Turns a function that fills a scene into the builder a catalogue entry needs. The lambda holds
// its own copy of `content` and makes a new scene on each call, so one entry can be opened
// repeatedly; tests that open "Menu" or "Race" twice get fresh objects the second time.
platform::SceneBuilder scene_with(std::function<void(platform::Scene&)> content) {
    return [content](platform::Engine& engine, const platform::SceneEntry& entry) {
        auto build = std::make_unique<platform::StagedSceneBuild>(engine.make_scene(entry.name, entry.build_index));
        build->stage(content);
        return std::unique_ptr<platform::SceneBuild>(std::move(build));
    };
}

// A menu with the four rewarded placements and both carousels (24 cars each), a race with the
// nitro advert, and an empty scene to leave to. Adverts load in 1 s and show for 2 s.
struct AdvertRig {
    testing::HeadlessScene game{"Boot"};
    // Not owned here: `ads` and `loader` point at services handed over to the engine inside
    // `game`, and they stay valid across scene changes, unlike references to components of a
    // scene.
    platform::AdService* ads;
    platform::SceneLoader* loader;
    std::vector<std::string> lines;

    // Sets up the services but opens no scene, so a test can still write store keys such as
    // PlayerCount before the menu's components start. A test that needs another network takes
    // `defaults()`, changes a few fields and passes the result in.
    explicit AdvertRig(platform::AdNetworkSettings network = defaults()) {
        platform::AdConfig config;
        config.network = network;
        config.ad_units = {{"free_coins", "coins"}, {"try_a_car", "trial"}, {"nitro_video", "nitro"}};
        ads = &game.engine().add_service(std::make_unique<platform::AdService>(game.engine(), config));
        platform::SceneCatalogue catalogue;
        catalogue.add("Loading", scene_with([](platform::Scene&) {}));
        catalogue.add("Menu", scene_with(build_menu));
        catalogue.add("Race", scene_with(build_race));
        catalogue.add("Elsewhere", scene_with([](platform::Scene&) {}));
        loader = &game.engine().add_service(std::make_unique<platform::SceneLoader>(game.engine(), std::move(catalogue)));
        // The sink captures `this`, so a rig has to stay at the address where it was constructed.
        // Lines are kept in the order written, which `since` relies on.
        game.log().add_sink([this](std::string_view line) { lines.emplace_back(line); });
    }
    static platform::AdNetworkSettings defaults() {
        platform::AdNetworkSettings n;
        n.load_seconds = 1.0;
        n.ad_seconds = 2.0;
        return n;
    }
    // Builds the menu as it stands on player 1's turn. It runs again on each opening, so nothing a
    // test changed on the objects carries over; what must last has to be in the store.
    static void build_menu(platform::Scene& scene) {
        auto holder = [&scene](const char* name) -> platform::SceneObject& {
            platform::SceneObject& h = scene.add_object(name);
            // The children are added before the carousel component is attached. With 24 of them
            // the valid car indexes are 0 to 23, so the trial cases using 24, 99 and -3 name no
            // car.
            for (int i = 0; i < 24; ++i) h.add_child("Car " + std::to_string(i));
            return h;
        };
        auto& p2 = holder("CarHolderP2").add<menus::CoolCarSelectionP2>();
        auto& p1 = holder("CarHolder").add<menus::CoolCarSelectionP1>();
        p1.Player1Select = &scene.add_object("Player1Select");
        p1.Player1Cars = &scene.add_object("Player1Cars");
        // Both carousels share player 2's panels: player 1's confirmation in a two-player game
        // brings them up, and player 2's own confirmation hides the selection panel again. The
        // track panels differ, LevelsPanelP1 for the first carousel and LevelsPanel for the
        // second.
        p1.Player2Select = p2.Player2Select = &scene.add_object("Player2Select");
        p1.Player2Cars = p2.Player2Cars = &scene.add_object("Player2Cars");
        p1.TrackSelect = &scene.add_object("LevelsPanelP1");
        p2.TrackSelect = &scene.add_object("LevelsPanel");
        // Leaves Player1Select and Player1Cars as the visible panels. The expectations about
        // hidden panels build on this: with no player count, LevelsPanelP1 and Player2Select must
        // still be hidden as they are here.
        for (auto* o : {p1.Player2Select, p1.Player2Cars, p1.TrackSelect, p2.TrackSelect}) o->set_active(false);
        auto& coins = scene.add_object("FreeCoins").add<FreeCoins>();
        coins.adButton = &scene.add_object("FreeCoinsButton").add<platform::Button>();
        // Binds the method by name, so that `press()` on the button goes through to `ShowAd`. The
        // other placements in this menu have no bound button, and their tests call `ShowAd`
        // directly.
        platform::bind_button(*coins.adButton, coins, "ShowAd");
        scene.add_object("Trials").add<TryACarAd>().TryButton = &scene.add_object("P1TryButton");
        scene.find("Trials")->add<TryACarAdP2>().TryButton = &scene.add_object("P2TryButton");
        // Both lock panels stay active here, which is the locked state. A watched advert
        // deactivates them in this scene alone.
        auto& city = scene.add_object("CityMapLocks").add<CityRewardedAd>();
        city.LockPanel = &scene.add_object("LockPanel");
        city.LockPanel1 = &scene.add_object("LockPanelP2");
    }
    static void build_race(platform::Scene& scene) {
        auto& nitro = scene.add_object("NitroAd").add<GetNitroAd>();
        nitro.adButton = &scene.add_object("RewardedAdButton").add<platform::Button>();
        // The button and the object to hide are separate fields of the placement, so both must be
        // set, here to the same scene object.
        nitro.adButtonObject = &nitro.adButton->object();
        nitro.Player1NitroButton = &scene.add_object("P1NitroButton");
        nitro.Player2NitroButton = &scene.add_object("P2NitroButton");
        // Starting hidden makes the reward visible to the tests: either button can be found active
        // afterwards only if something switched it on.
        nitro.Player1NitroButton->set_active(false);  // both used up
        nitro.Player2NitroButton->set_active(false);
    }

    // Replaces the current scene, so references taken earlier with `get` or `find` must not be
    // used afterwards. The one frame lets the new components start and request their adverts,
    // which is why tests then run 1 s before showing one.
    void open(const char* scene) {
        loader->open(scene);
        game.run_frames(1);  // starts: the adverts are made and asked for
    }
    // The object must be in the current scene and carry a T, since the pointer is dereferenced
    // without a check.
    template <class T>
    T& get(const char* object) { return *game.find(object).get<T>(); }
    int coins() { return game.store().get_int(state::keys::Coins); }
    // Compares whole lines, so a failure line has to be given with its message.
    int count(std::string_view line) { return static_cast<int>(std::count(lines.begin(), lines.end(), line)); }
    // Lines written from `from` on.
    std::vector<std::string> since(std::size_t from) { return {lines.begin() + static_cast<long>(from), lines.end()}; }
};

TEST(FreeCoins, EachEventIsOneLineInOrderAndOnlyAWatchedAdvertPays) {
    struct Case {
        const char* what;
        bool watch_to_end;
        bool show_fails;
        std::vector<std::string> lines;  // from the press on
        int coins;
    };
    // The three ways a showing can end. The failing case keeps `watch_to_end` true, so that the
    // failed showing alone accounts for the missing coins, and its lines end without a replacement
    // being loaded.
    const Case cases[] = {
        {"watched to the end", true, false,
         {"Ad showed", "HandleRewardedAdOpening event received", "HandleRewardedAdRewarded event received for 3.5 gems",
          "HandleRewardedAdClosed event received", "HandleRewardedAdLoaded event received"},
         20},
        {"closed early", false, false,
         {"Ad showed", "HandleRewardedAdOpening event received", "HandleRewardedAdClosed event received",
          "HandleRewardedAdLoaded event received"},
         0},
        {"failed to show", true, true,
         {"Ad showed", "HandleRewardedAdFailedToShow event received with message: Internal error"}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::AdNetworkSettings network = AdvertRig::defaults();
        network.watch_to_end = c.watch_to_end;
        network.show_fails = c.show_fails;
        network.reward = {"gems", 3.5};  // whatever the network reports, the coins are 20
        AdvertRig rig(network);
        rig.open("Menu");
        rig.game.run_seconds(1.0f);
        EXPECT_EQ(rig.count("HandleRewardedAdLoaded event received"), 4) << "each placement's own advert";
        auto& button = rig.get<platform::Button>("FreeCoinsButton");
        ASSERT_TRUE(button.pressable);
        // Taken before the press, so that "Ad showed" is the first line compared and the four load
        // lines of the menu's opening are left out.
        const std::size_t from = rig.lines.size();
        ASSERT_TRUE(button.press());
        rig.game.run_frames(1);
        EXPECT_FALSE(button.pressable) << "nothing loaded while the advert shows";
        // 2 s of showing plus 1 s of loading end at about 3.0 s; the remaining 0.2 s is slack for
        // frame steps.
        rig.game.run_seconds(3.2f);  // the showing and the replacement's load
        EXPECT_EQ(rig.since(from), c.lines);
        EXPECT_EQ(rig.coins(), c.coins);
        EXPECT_EQ(button.pressable, !c.show_fails) << "the replacement has loaded";
    }
}

TEST(FreeCoins, AFailedFirstLoadIsOneLineAndAFailedReplacementIsSilent) {
    platform::AdNetworkSettings network = AdvertRig::defaults();
    network.fill = false;
    network.failure_message = "No fill";
    AdvertRig rig(network);
    rig.open("Menu");
    rig.game.run_seconds(1.0f);
    EXPECT_EQ(rig.count("HandleRewardedAdFailedToLoad event received with message: No fill"), 4);
    EXPECT_FALSE(rig.get<platform::Button>("FreeCoinsButton").pressable);
    rig.get<FreeCoins>("FreeCoins").ShowAd();  // nothing loaded: nothing happens
    EXPECT_EQ(rig.count("Ad showed"), 0);

    AdvertRig filled;
    filled.open("Menu");
    filled.game.run_seconds(1.0f);
    network.fill = true;
    platform::AdNetworkSettings dry = AdvertRig::defaults();
    dry.fill = false;
    // Changed after the first advert has loaded, so that one can still be shown and pay, while the
    // load that follows its close meets the dry network.
    filled.ads->set_network(dry);  // the replacement will not fill
    filled.get<FreeCoins>("FreeCoins").ShowAd();
    const std::size_t from = filled.lines.size();
    // Covers 2 s of showing and 1 s for the replacement's attempt, with a second to spare for a
    // late line.
    filled.game.run_seconds(4.0f);
    for (const std::string& line : filled.since(from)) EXPECT_EQ(line.find("FailedToLoad"), std::string::npos) << line;
    EXPECT_EQ(filled.coins(), 20);
}

// The reward may come after the close, when the placement has a fresh advert, or after its scene
// has gone: it is paid once, and its line is logged once, before the coins arrive.
TEST(FreeCoins, ARewardThatComesAfterTheCloseOrASceneChangeIsLoggedAndPaidExactlyOnce) {
    struct Case {
        const char* what;
        double reward_delay;      // s after the close
        float leave_after;        // s after the press
        const char* leave_to;     // null: the menu stays
    };
    // Counted from the press, the advert closes at 2.0 s and a reward delayed by 0.5 s comes at
    // 2.5 s. Leaving at 2.1 s therefore falls between the two, and leaving at 1.0 s falls in the
    // middle of the showing.
    const Case cases[] = {
        {"the reward after the close, the menu still open", 0.5, 2.1f, nullptr},
        {"scene changed between the close and the reward", 0.5, 2.1f, "Elsewhere"},
        {"scene changed while the advert shows", 0.0, 1.0f, "Elsewhere"},
        {"the menu opened afresh between the close and the reward", 0.5, 2.1f, "Menu"},
    };
    const std::string line = "HandleRewardedAdRewarded event received for 20 coins";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        platform::AdNetworkSettings network = AdvertRig::defaults();
        network.reward_delay_seconds = c.reward_delay;
        AdvertRig rig(network);
        rig.open("Menu");
        rig.game.run_seconds(1.0f);
        // A balance other than zero shows that the reward is added to what is there: 7 + 20 = 27.
        // Paying twice would give 47.
        rig.game.store().set_int(state::keys::Coins, 7);
        // Stays -1 if the line is never written, which cannot be mistaken for a balance of 7 or
        // 27.
        int coins_at_the_line = -1;
        // Reads the balance from inside the logging call, the one moment that tells the order
        // apart: 7 means the line came first, 27 would mean the coins did.
        rig.game.log().add_sink([&](std::string_view written) {
            if (written == line) coins_at_the_line = rig.coins();
        });
        rig.get<FreeCoins>("FreeCoins").ShowAd();
        rig.game.run_seconds(c.leave_after);
        if (c.reward_delay > 0.0) {
            ASSERT_EQ(rig.count("HandleRewardedAdClosed event received"), 1) << "closed, no reward yet";
        }
        EXPECT_EQ(rig.coins(), 7);
        // In the last case this creates a second FreeCoins while the first one's reward is still
        // due. The single line and single payment checked below show that the new placement does
        // not handle it as well.
        if (c.leave_to) rig.open(c.leave_to);
        rig.game.run_seconds(5.0f);
        EXPECT_EQ(rig.coins(), 27);
        EXPECT_EQ(rig.count(line), 1);
        EXPECT_EQ(coins_at_the_line, 7) << "the line comes before the coins";
        // No reward is left waiting that a later scene could collect.
        EXPECT_EQ(rig.ads->rewards().pending_count(), 0u);
    }
}

TEST(TryACarAd, ARewardConfirmsTheCarOnDisplayOnTheNextFrameBoughtOrNot) {
    struct Case {
        const char* what;
        bool player2;
        const char* player_count;
        int shown;  // the carousel's currentCar at the reward
        int stored;
        std::vector<const char*> shown_after, hidden_after;
    };
    // An index from 0 to 23 is stored as it is, locked or not; any other is stored as 0, as with
    // 99, -3 and 24. The player count decides which panels follow: "1" leads to the tracks, "2" to
    // player 2's selection, and an empty one leaves the panels alone.
    const Case cases[] = {
        {"player 1 alone, locked car 17", false, "1", 17, 17, {"LevelsPanelP1", "Player1Cars"}, {"Player1Select"}},
        {"player 1 of two", false, "2", 17, 17, {"Player2Select", "Player2Cars"}, {"Player1Select", "Player1Cars", "LevelsPanelP1"}},
        {"no player count: only the car", false, "", 17, 17, {"Player1Select", "Player1Cars"}, {"LevelsPanelP1", "Player2Select"}},
        {"player 1, an index that names no car", false, "1", 99, 0, {"LevelsPanelP1"}, {"Player1Select"}},
        {"player 1, a negative index", false, "1", -3, 0, {"LevelsPanelP1"}, {"Player1Select"}},
        {"player 2, locked car 20", true, "2", 20, 20, {"LevelsPanel"}, {"Player2Select"}},
        {"player 2, an index that names no car", true, "2", 24, 0, {"LevelsPanel"}, {"Player2Select"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        AdvertRig rig;
        rig.game.store().set_string(state::keys::PlayerCount, c.player_count);
        rig.open("Menu");
        rig.game.run_seconds(1.0f);
        TryACarAd& trial = c.player2 ? static_cast<TryACarAd&>(*rig.game.find("Trials").get<TryACarAdP2>())
                                     : *rig.game.find("Trials").get<TryACarAd>();
        // The cast on one arm gives the conditional a single type, so the rest of the test can
        // drive either player's carousel through CarCarousel.
        menus::CarCarousel& carousel = c.player2 ? static_cast<menus::CarCarousel&>(rig.get<menus::CoolCarSelectionP2>("CarHolderP2"))
                                                 : rig.get<menus::CoolCarSelectionP1>("CarHolder");
        if (c.player2) {
            // Puts the menu into player 2's turn by hand, without playing through player 1's
            // choice: carousel enabled, player 1's panel away, player 2's panel up.
            carousel.set_enabled(true);
            rig.game.find("Player1Select").set_active(false);
            rig.game.find("Player2Select").set_active(true);
        }
        trial.ShowAd();
        carousel.currentCar = c.shown;
        // The reward arrives before the frame ticks of its frame; the trial waits for the next tick.
        rig.game.run_seconds(2.0f);
        carousel.currentCar = c.shown;  // a stale index the carousel's own tick has not mended yet
        rig.game.run_frames(1);
        // The tick that confirms the car also clears the flag, so one reward confirms one car.
        EXPECT_FALSE(trial.RewardGiven);
        EXPECT_EQ(rig.game.store().get_int(c.player2 ? state::keys::SelectedCarP2 : state::keys::SelectedCar), c.stored);
        for (const char* o : c.shown_after) EXPECT_TRUE(rig.game.find(o).active_self()) << o;
        for (const char* o : c.hidden_after) EXPECT_FALSE(rig.game.find(o).active_self()) << o;
        if (!c.player2 && std::string_view(c.player_count) == "2") {
            EXPECT_TRUE(rig.get<menus::CoolCarSelectionP2>("CarHolderP2").enabled()) << "player 2's carousel takes over";
        }
    }
}

TEST(TryACarAd, NoTrialAfterAnAdvertClosedEarlyAndTheButtonHidesWhenNothingLoaded) {
    platform::AdNetworkSettings network = AdvertRig::defaults();
    network.watch_to_end = false;
    AdvertRig rig(network);
    rig.game.store().set_string(state::keys::PlayerCount, "1");
    rig.open("Menu");
    auto& trial = *rig.game.find("Trials").get<TryACarAd>();
    trial.ShowAd();  // still loading
    EXPECT_FALSE(rig.game.find("P1TryButton").active_self());
    // The press during loading hid the button; it is put back before the second press, which has a
    // loaded advert.
    rig.game.find("P1TryButton").set_active(true);
    rig.game.run_seconds(1.0f);
    // A car other than the first, so a trial granted by mistake would have something to store.
    rig.get<menus::CoolCarSelectionP1>("CarHolder").currentCar = 16;
    trial.ShowAd();
    rig.game.run_seconds(3.0f);
    // Asks for the key itself, because a stored car 0 would look the same as no choice when read
    // as a number.
    EXPECT_FALSE(rig.game.store().has_key(state::keys::SelectedCar));
    EXPECT_TRUE(rig.game.find("Player1Select").active_self());
}

TEST(TryACarAd, AMenuWithoutCarouselsTakesTheRewardAndChangesNothing) {
    AdvertRig rig;
    rig.open("Elsewhere");
    // Added to the running, empty scene with no TryButton set and no carousel to be found, so the
    // placement has to cope with both being null.
    auto& trial = rig.game.add_object("Trials").add<TryACarAd>();
    rig.game.run_seconds(1.0f);
    trial.ShowAd();
    rig.game.run_seconds(3.0f);
    EXPECT_EQ(trial.CarSelectorP1, nullptr);
    EXPECT_FALSE(rig.game.store().has_key(state::keys::SelectedCar));
}

TEST(CityRewardedAd, AWatchedAdvertOpensBothLocksAndAnEarlyCloseOpensNone) {
    for (bool watched : {true, false}) {
        SCOPED_TRACE(watched ? "watched" : "closed early");
        platform::AdNetworkSettings network = AdvertRig::defaults();
        network.watch_to_end = watched;
        AdvertRig rig(network);
        rig.open("Menu");
        rig.game.run_seconds(1.0f);
        const std::size_t from = rig.lines.size();
        rig.get<CityRewardedAd>("CityMapLocks").ShowAd();
        // Just past the 2 s showing, so the reward, if there is one, has already been given.
        rig.game.run_seconds(2.1f);
        EXPECT_EQ(rig.game.find("LockPanel").active_self(), !watched);
        EXPECT_EQ(rig.game.find("LockPanelP2").active_self(), !watched);
        EXPECT_EQ(rig.since(from).front(), "Ad showed");
        EXPECT_EQ(rig.coins(), 0) << "the city advert pays no coins, though it shares the unit";
        // Opening the menu again rebuilds the panels, which shows that the unlocking is not kept
        // in the store.
        rig.open("Menu");
        EXPECT_TRUE(rig.game.find("LockPanel").active_self()) << "the next visit starts locked";
    }
}

TEST(GetNitroAd, AWatchedVideoHidesItsButtonAndBringsBackBothNitroButtons) {
    AdvertRig rig;
    rig.open("Race");
    rig.game.run_seconds(1.0f);
    auto& nitro = rig.get<GetNitroAd>("NitroAd");
    EXPECT_TRUE(nitro.adButton->pressable);
    const std::size_t from = rig.lines.size();
    nitro.ShowAd();
    // Stops shortly after the close at 2.0 s. A load begun then would take until 3.0 s, so no line
    // of a next video can get into the exact comparison below.
    rig.game.run_seconds(2.1f);
    // The list starts with the opening event: unlike the other placements' `ShowAd`, this one
    // writes no "Ad showed" line.
    const std::vector<std::string> expected = {
        "HandleRewardBasedVideoOpened event received",
        "HandleRewardBasedVideoStarted event received",
        "HandleRewardBasedVideoRewarded event received for 20 coins",
        "HandleRewardBasedVideoClosed event received",
    };
    EXPECT_EQ(rig.since(from), expected);
    EXPECT_FALSE(rig.game.find("RewardedAdButton").active_self());
    EXPECT_TRUE(rig.game.find("P1NitroButton").active_self());
    EXPECT_TRUE(rig.game.find("P2NitroButton").active_self());
    EXPECT_EQ(rig.coins(), 0);
}

TEST(GetNitroAd, AnEarlierRacesHandlersNeverHearTheNextRacesVideo) {
    AdvertRig rig;
    rig.open("Race");
    rig.game.run_seconds(1.0f);
    rig.get<GetNitroAd>("NitroAd").ShowAd();
    // The restart comes a quarter of the way through the 2 s video, so its reward and close fall
    // in the second race.
    rig.game.run_seconds(0.5f);
    rig.open("Race");  // a restart while the video shows: the first race's handlers are gone
    // The video belongs to the ad service and outlives both races, so each race's handlers have to
    // be removed with its scene. If the first race's seven had stayed, the count would be 14 and
    // the reward line would appear twice.
    platform::RewardBasedVideo& video = rig.ads->reward_based_video();
    EXPECT_EQ(video.subscription_count(), 7u) << "the new race's own seven";
    rig.game.run_seconds(2.0f);
    EXPECT_EQ(rig.count("HandleRewardBasedVideoRewarded event received for 20 coins"), 1) << "one reward, one handler";
    // Looked up in the second race, whose buttons also started hidden, so the reward of a video
    // begun in the first race benefits the race now running.
    EXPECT_TRUE(rig.game.find("P1NitroButton").active_self());
    rig.open("Elsewhere");
    // The empty scene subscribes nothing, so zero shows that the second race removed its seven
    // handlers too.
    EXPECT_EQ(video.subscription_count(), 0u);
}

}  // namespace
}  // namespace splitrace::ads
