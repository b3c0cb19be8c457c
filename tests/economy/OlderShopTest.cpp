// The older shop and the picker buttons it unlocks: prices, the keys and counter a sale writes,
// what CarUnlockManager reads from them, and the sales that must change nothing.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <memory>
#include <optional>
#include <string>

#include "economy/CarUnlockManager.h"
#include "economy/NewShopManager.h"
#include "economy/ShopManager.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_object.h"
#include "platform/settings_store.h"
#include "platform/text_label.h"
#include "state/progress_keys.h"
#include "support/headless_scene.h"

namespace splitrace::economy {
namespace {

// The older shop alone in a headless scene, wired by hand. `game` is declared before `shop`
// because `shop` refers to a component living in that scene, and members are built in declaration
// order.
struct OlderShopRig {
    testing::HeadlessScene game;
    ShopManager& shop = game.add_object("OldShopPanel").add<ShopManager>();
    // Each Buy button is a child of its car's offer object, so switching an offer off takes its
    // button with it.
    OlderShopRig() {
        shop.CoinsText = &game.add_object("OldShopCoinsText").add<platform::TextLabel>();
        shop.Car1Ob = &game.add_object("Car1Ob");
        shop.Car2Ob = &game.add_object("Car2Ob");
        shop.BugattiOb = &game.add_object("BugattiOb");
        shop.F1Ob = &game.add_object("F1Ob");
        shop.Car1 = &shop.Car1Ob->add_child("Buy").add<platform::Button>();
        shop.Car2 = &shop.Car2Ob->add_child("Buy").add<platform::Button>();
        shop.Bugatti = &shop.BugattiOb->add_child("Buy").add<platform::Button>();
        shop.F1 = &shop.F1Ob->add_child("Buy").add<platform::Button>();
    }
    platform::SettingsStore& store() { return game.store(); }
    int coins() { return store().get_int(state::keys::Coins); }
    // One letter for each button in the order car1, car2, bugatti, f1, so "PP--" means that only
    // the two cheapest can be pressed.
    std::string pressable() {
        std::string s;
        for (platform::Button* b : {shop.Car1, shop.Car2, shop.Bugatti, shop.F1}) s += b->pressable ? 'P' : '-';
        return s;
    }
    // Same order as pressable(), with '-' for a hidden offer. It reads each object's own active
    // flag, so the state of a parent does not affect the result.
    std::string offers() {
        std::string s;
        for (platform::SceneObject* o : {shop.Car1Ob, shop.Car2Ob, shop.BugattiOb, shop.F1Ob}) s += o->active_self() ? 'O' : '-';
        return s;
    }
};

TEST(ShopManager, ButtonsFollowTheBalanceAloneAndTheLabelPutsTheNumberFirst) {
    // The balances sit on the edges of the prices 30, 70, 150 and 500: 29 is one coin short of
    // car1, and 499 one short of f1. Each button is judged alone: 70 coins light both car1 and
    // car2, though the pair would cost 100.
    const struct {
        int coins;
        const char* pressable;
    } cases[] = {{0, "----"}, {29, "----"}, {30, "P---"}, {70, "PP--"}, {150, "PPP-"}, {499, "PPP-"}, {500, "PPPP"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        OlderShopRig rig;
        rig.store().set_int("Coins", c.coins);
        // The balance is set after the shop was built, so a frame has to run before the buttons
        // and label are read.
        rig.game.run_frames(1);
        EXPECT_EQ(rig.pressable(), c.pressable);
        EXPECT_EQ(rig.shop.CoinsText->text, std::to_string(c.coins) + " Coins");
    }
}

TEST(ShopManager, EachSaleAtItsPriceMarksTheCarRecordsItAndHidesItsOfferAtOnce) {
    const struct {
        const char* key;
        int price;
        int number;
        // The sale is called through a member pointer, with no button press involved, so one loop
        // covers all four operations.
        void (ShopManager::*buy)();
        const char* offers;
    } cars[] = {
        {"car1", 30, 1, &ShopManager::Car1Click, "-OOO"},
        {"car2", 70, 2, &ShopManager::Car2Click, "O-OO"},
        {"bugatti", 150, 3, &ShopManager::BugattiClick, "OO-O"},
        {"f1", 500, 4, &ShopManager::F1Click, "OOO-"},
    };
    for (const auto& c : cars) {
        SCOPED_TRACE(c.key);
        OlderShopRig rig;
        // Exactly the price, so a balance of 0 after the sale shows that this car's own price was
        // taken: 150 - 150 for the bugatti.
        rig.store().set_int("Coins", c.price);
        rig.game.run_frames(1);
        (rig.shop.*c.buy)();
        EXPECT_EQ(rig.coins(), 0);
        EXPECT_EQ(rig.store().get_string(c.key), c.key);
        EXPECT_EQ(rig.store().get_int("CarBought"), c.number);
        // No frame has run since the click, so the sale itself must hide the offer instead of
        // leaving it to a later tick.
        EXPECT_EQ(rig.offers(), c.offers);
        (rig.shop.*c.buy)();
        EXPECT_EQ(rig.coins(), 0) << "a second sale of the same car";
    }
}

// The first click takes 70 of the 100 coins. The second finds car2 already sold and only 30 left,
// and the bugatti at 150 is out of reach, so the balance and the counter stay as the first sale
// left them.
TEST(ShopManager, ASaleThatCannotBePaidWritesNothingNotEvenTheCounter) {
    OlderShopRig rig;
    rig.store().set_int("Coins", 100);
    rig.shop.Car2Click();
    rig.shop.Car2Click();  // the same frame
    rig.shop.BugattiClick();  // 30 left
    EXPECT_EQ(rig.coins(), 30);
    EXPECT_EQ(rig.store().get_int("CarBought"), 2) << "the refused bugatti must not unlock cars 1 to 3";
    EXPECT_EQ(rig.store().get_string("bugatti"), "");
    EXPECT_EQ(rig.offers(), "O-OO");
}

// CarBought holds a single number, so car1's sale overwrites the 2 left by car2 with 1. The string
// marks are then what still shows that car2 was sold. The coins go 100 - 70 - 30 = 0.
TEST(ShopManager, TheCounterKeepsTheLastSaleAndTheMarksKeepEverySale) {
    OlderShopRig rig;
    rig.store().set_int("Coins", 100);
    rig.shop.Car2Click();
    rig.shop.Car1Click();
    EXPECT_EQ(rig.store().get_int("CarBought"), 1);
    EXPECT_EQ(rig.store().get_string("car1"), "car1");
    EXPECT_EQ(rig.store().get_string("car2"), "car2");
    EXPECT_EQ(rig.coins(), 0);
}

// Both shops use the key "car1" with different values: the coin shop stores "true", the older shop
// the key's own name. When "true" is already there, the older shop's sale goes under LegacyCar1
// instead, so both purchases can be read back.
TEST(ShopManager, TheCoinShopsMarkIsNotASaleHereAndASaleKeepsIt) {
    OlderShopRig rig;
    rig.store().set_int("Coins", 40);
    rig.store().set_string("car1", "true");
    rig.game.run_frames(1);
    EXPECT_EQ(rig.offers(), "OOOO") << "the coin shop's car 1 is not the older shop's car1";
    rig.shop.Car1Click();
    EXPECT_EQ(rig.coins(), 10);
    EXPECT_EQ(rig.store().get_string("car1"), "true") << "the coin shop's purchase stays";
    EXPECT_EQ(rig.store().get_string("LegacyCar1"), "car1");
    EXPECT_TRUE(state::shop_car_bought(rig.store(), 1));
    EXPECT_TRUE(state::legacy_car_bought(rig.store(), 1));
    rig.shop.Car1Click();
    EXPECT_EQ(rig.coins(), 10);
}

TEST(CarUnlockManager, TheCounterUnlocksCarsOneToNAndEachMarkItsOwnPair) {
    struct Case {
        const char* what;
        int bought_last;
        // Written to the store before the manager's first frame. The views point at string
        // literals, so they stay valid for the whole loop.
        std::vector<std::pair<std::string_view, std::string_view>> keys;
        const char* pressable;  // car1, car2, bugatti, f1; each letter both players' buttons
    };
    // The counter and the marks add up: counter 2 opens cars 1 and 2, and f1's own mark adds the
    // fourth, giving "PP-P". A counter of 5 is beyond the four cars and opens none, rather than
    // being cut down to 4.
    const Case cases[] = {
        {"nothing sold", 0, {}, "----"},
        {"car1 last", 1, {}, "P---"},
        {"f1 last unlocks all four", 4, {}, "PPPP"},
        {"an unknown count", 5, {}, "----"},
        {"counter 2 and f1's own mark", 2, {{"f1", "f1"}}, "PP-P"},
        {"the coin shop's value is no sale", 0, {{"car1", "true"}, {"car2", "true"}}, "----"},
        {"a sale kept beside the coin shop's mark", 0, {{"car2", "true"}, {"LegacyCar2", "car2"}}, "-P--"},
        {"only the exact own name", 0, {{"bugatti", "Bugatti"}}, "----"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        testing::HeadlessScene game;
        auto& unlock = game.add_object("CarUnlockManager").add<CarUnlockManager>();
        // Ordered in pairs, player one's button and then player two's for the same car. The loop
        // that reads them in steps of two depends on this order.
        platform::Button* CarUnlockManager::*const fields[] = {
            &CarUnlockManager::Car1,    &CarUnlockManager::Car1P2,    &CarUnlockManager::Car2, &CarUnlockManager::Car2P2,
            &CarUnlockManager::Bugatti, &CarUnlockManager::BugattiP2, &CarUnlockManager::F1,   &CarUnlockManager::F1P2};
        // Every button starts unpressable, so a 'P' in the result can only come from the manager.
        for (auto field : fields) {
            unlock.*field = &game.add_object("Button").add<platform::Button>();
            (unlock.*field)->pressable = false;
        }
        game.store().set_int("CarBought", c.bought_last);
        for (const auto& [key, value] : c.keys) game.store().set_string(key, value);
        game.run_frames(1);
        std::string s;
        for (std::size_t i = 0; i < 8; i += 2) {
            EXPECT_EQ((unlock.*fields[i])->pressable, (unlock.*fields[i + 1])->pressable) << "both players alike";
            s += (unlock.*fields[i])->pressable ? 'P' : '-';
        }
        EXPECT_EQ(s, c.pressable);
    }
}

}  // namespace
}  // namespace splitrace::economy

namespace splitrace::economy {
namespace {

// A store whose string writes fail, as a full or read-only disk would make them.
class StringWritesFail : public platform::SettingsStore {
public:
    // Everything except string writes reaches this working memory store, so coins can really be
    // taken and put back while the car's mark cannot be saved.
    std::unique_ptr<platform::SettingsStore> inner = platform::open_memory_settings_store();
    int get_int(std::string_view key, int fallback) const override { return inner->get_int(key, fallback); }
    bool set_int(std::string_view key, int value) override { return inner->set_int(key, value); }
    std::string get_string(std::string_view key, std::string_view fallback) const override {
        return inner->get_string(key, fallback);
    }
    // Reports failure and leaves the inner store untouched.
    bool set_string(std::string_view, std::string_view) override { return false; }
    bool has_key(std::string_view key) const override { return inner->has_key(key); }
    std::optional<int> add_int(std::string_view key, int delta, int floor) override { return inner->add_int(key, delta, floor); }
};

// Only the end state is checked: whichever way a shop orders its writes, a failed mark must leave
// all 100 coins and a counter of 0.
TEST(Shops, APurchaseTheStoreCannotRecordIsGivenBack) {
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older shop" : "coin shop");
        platform::Engine engine(std::make_unique<StringWritesFail>());
        engine.log().set_echo(false);
        engine.open_scene(engine.make_scene("Shop"));
        engine.store().set_int("Coins", 100);
        if (older) {
            engine.scene()->add_object("OldShop").add<ShopManager>().Car1Click();
        } else {
            engine.scene()->add_object("Shop").add<NewShopManager>().Car1Buy();
        }
        EXPECT_EQ(engine.store().get_int("Coins"), 100);
        EXPECT_EQ(engine.store().get_int("CarBought"), 0) << "nothing unlocked for a sale not recorded";
    }
}

}  // namespace
}  // namespace splitrace::economy

namespace splitrace::economy {
namespace {

// The process dies, as a kill would end it, at the store's second commit: the file keeps what the
// first one committed and nothing after it.
struct Killed {};
// Each writing call counts as one commit, and reads do not count. A sale spread over two writes is
// therefore cut between them, while one made in a single write completes.
class DiesAtSecondCommit : public platform::SettingsStore {
public:
    explicit DiesAtSecondCommit(std::unique_ptr<platform::SettingsStore> file) : inner(std::move(file)) {}
    std::unique_ptr<platform::SettingsStore> inner;
    int commits = 0;
    // Throws before the call is passed on, so the second write never reaches the file.
    void commit() {
        if (++commits == 2) throw Killed{};
    }
    int get_int(std::string_view key, int fallback) const override { return inner->get_int(key, fallback); }
    // The comma operator runs commit() first, and its throw skips the inner write. The other
    // writing overrides rely on the same order.
    bool set_int(std::string_view key, int value) override { return commit(), inner->set_int(key, value); }
    std::string get_string(std::string_view key, std::string_view fallback) const override {
        return inner->get_string(key, fallback);
    }
    bool set_string(std::string_view key, std::string_view value) override { return commit(), inner->set_string(key, value); }
    bool has_key(std::string_view key) const override { return inner->has_key(key); }
    std::optional<int> add_int(std::string_view key, int delta, int floor) override {
        return commit(), inner->add_int(key, delta, floor);
    }
    // The coin change and the key writes that go with it count as one commit, which lets a shop
    // take the price and record the car together.
    std::optional<int> add_int_and_write(std::string_view key, int delta, int floor, std::span<const KeyWrite> writes) override {
        return commit(), inner->add_int_and_write(key, delta, floor, writes);
    }
};

TEST(Shops, APurchaseCutShortByAKillIsPaidAndRecordedOrNeither) {
    // The process id keeps test processes running at the same time out of each other's
    // directories.
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("splitrace-shop-kill-" + std::to_string(::getpid()));
    for (bool older : {false, true}) {
        SCOPED_TRACE(older ? "older shop" : "coin shop");
        // Each shop starts from an empty directory, so the coin shop's sale cannot be read as the
        // older shop's.
        std::filesystem::remove_all(dir);
        {
            platform::OpenedStore opened = platform::open_settings_store(dir);
            ASSERT_NE(opened.store, nullptr) << opened.message;
            // Written before the store is wrapped, so the starting balance does not use up one of
            // the two commits.
            opened.store->set_int("Coins", 100);
            platform::Engine engine(std::make_unique<DiesAtSecondCommit>(std::move(opened.store)));
            engine.log().set_echo(false);
            engine.open_scene(engine.make_scene("Shop"));
            // Killed is thrown only if the sale needs a second commit. A sale that finishes within
            // one is equally valid here, so the catch has nothing to check.
            try {
                if (older) {
                    engine.scene()->add_object("OldShop").add<ShopManager>().Car1Click();
                } else {
                    engine.scene()->add_object("Shop").add<NewShopManager>().Car1Buy();
                }
            } catch (const Killed&) {
            }
        }
        // The engine and its store went out of scope with the block above, so this reads what is
        // on disk and not anything held in memory.
        platform::OpenedStore after = platform::open_settings_store(dir);
        ASSERT_NE(after.store, nullptr) << after.message;
        const int coins = after.store->get_int("Coins");
        const bool owned = older ? state::legacy_car_bought(*after.store, 1) : state::shop_car_bought(*after.store, 1);
        const int price = older ? ShopManager::prices[0] : NewShopManager::items[0].price;
        // For the older shop's car1 at 30, the two accepted results are 100 coins without the car
        // and 70 coins with it. 70 without it would be a lost payment, and 100 with it a free car.
        EXPECT_TRUE((coins == 100 && !owned) || (coins == 100 - price && owned)) << coins << " coins, car owned: " << owned;
        if (older) {
            // The counter must land with the mark and the payment, since CarUnlockManager opens
            // cars from either one.
            EXPECT_EQ(after.store->get_int("CarBought"), owned ? 1 : 0) << "counted with the sale";
        }
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace splitrace::economy
