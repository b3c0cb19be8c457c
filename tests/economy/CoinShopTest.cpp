// The coin shop and the city map's locks: what each balance and ownership makes pressable, what a
// buy at the exact price leaves, and the buys that must change nothing (too few coins, already
// owned, a second press in the same frame, a press the button would have refused).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "economy/NewShopManager.h"
#include "economy/UnlockCityMaps.h"
#include "platform/button.h"
#include "platform/text_label.h"
#include "state/progress_keys.h"
#include "support/headless_scene.h"

namespace splitrace::economy {
namespace {

using M = NewShopManager;

// The shop panel with every reference wired; sold marks start inactive, as the scene has them.
struct ShopRig {
    // The scene is declared before the shop because the shop object is created from it. The
    // vectors hold plain pointers to objects the scene created, all indexed by item.
    testing::HeadlessScene game;
    M& shop = game.add_object("ShopPanel").add<M>();
    std::vector<platform::Button*> buttons;
    std::vector<platform::SceneObject*> captions, panels;

    ShopRig() {
        // The three member-pointer tables follow the same item order, cars 1 to 7 and then the
        // map, and the loop below runs to M::items.size(). A new item needs an entry in each table
        // and in buy(), or the index runs past their ends.
        platform::Button* M::*const b[] = {&M::Car1, &M::Car2, &M::Car3, &M::Car4, &M::Car5, &M::Car6, &M::Car7, &M::CityMap};
        platform::SceneObject* M::*const c[] = {&M::SoldText,  &M::SoldText2, &M::SoldText3, &M::SoldText4,
                                                &M::SoldText5, &M::SoldText6, &M::SoldText7, &M::SoldTextCity};
        platform::SceneObject* M::*const p[] = {&M::Panel,  &M::Panel2, &M::Panel3, &M::Panel4,
                                                &M::Panel5, &M::Panel6, &M::Panel7, &M::PanelCity};
        for (std::size_t i = 0; i < M::items.size(); ++i) {
            const std::string n = std::to_string(i);
            buttons.push_back(&game.add_object("Buy" + n).add<platform::Button>());
            shop.*b[i] = buttons.back();
            captions.push_back(&game.add_object("SoldText" + n));
            panels.push_back(&game.add_object("Panel" + n));
            captions.back()->set_active(false);
            panels.back()->set_active(false);
            shop.*c[i] = captions.back();
            shop.*p[i] = panels.back();
        }
        shop.CoinsText = &game.add_object("CoinsText").add<platform::TextLabel>();
    }
    // Writes straight to the store. The shop's label and buttons catch up on the next frame, so
    // tests call frame() before reading them.
    void coins(int n) { game.store().set_int(state::keys::Coins, n); }
    int coins() { return game.store().get_int(state::keys::Coins); }
    void frame() { game.run_frames(1); }
    std::string pressable() {  // one letter per item, car 1 to 7 then the city map
        std::string s;
        for (platform::Button* b : buttons) s += b->pressable ? 'P' : '-';
        return s;
    }
    std::string sold() {
        std::string s;
        // An item counts as sold only when its caption and its panel both show; if just one is
        // active it reads as '-'.
        for (std::size_t i = 0; i < buttons.size(); ++i) s += captions[i]->active_self() && panels[i]->active_self() ? 'S' : '-';
        return s;
    }
    // Calls the shop's method directly instead of pressing the button, so the method's own checks
    // are tested even when the button would refuse. The index must be 0 to 7.
    void buy(std::size_t i) {
        void (M::*const ops[])() = {&M::Car1Buy, &M::Car2Buy, &M::Car3Buy, &M::Car4Buy,
                                    &M::Car5Buy, &M::Car6Buy, &M::Car7Buy, &M::CityMapBuy};
        (shop.*ops[i])();
    }
};

TEST(NewShopManager, ButtonsFollowTheBalanceAndOwnershipAndSoldMarksShowWhatIsOwned) {
    struct Case {
        const char* what;
        int coins;
        std::vector<std::pair<std::string_view, std::string_view>> keys;
        const char* pressable;
        const char* sold;
    };
    // The eight letters stand in item order. With 300 coins, cars 1 to 4 (50, 100, 150, 300) and
    // the map (300) are in reach while 350, 400 and 650 are not, hence "PPPP---P". An owned item
    // loses its P however large the balance, as car 7 does at 1000 coins.
    const Case cases[] = {
        {"an empty store", 0, {}, "--------", "--------"},
        {"one coin short of car 1", 49, {}, "--------", "--------"},
        {"exactly car 1's price", 50, {}, "P-------", "--------"},
        {"300 buys cars 1 to 4 and the map", 300, {}, "PPPP---P", "--------"},
        {"car 7 owned, plenty of coins", 1000, {{"car7", "true"}}, "PPPPPP-P", "------S-"},
        {"the older shop's mark is not a purchase here", 60, {{"car1", "car1"}}, "P-------", "--------"},
        {"only exactly \"true\" owns", 1000, {{"car3", "True"}, {"citymap", "1"}}, "PPPPPPPP", "--------"},
        {"shop car 1 bought beside the older shop's mark", 1000, {{"car1", "car1"}, {"ShopCar1", "true"}}, "-PPPPPPP", "S-------"},
        {"the map bought", 300, {{"citymap", "true"}}, "PPPP----", "-------S"},
        {"a negative balance", -100, {}, "--------", "--------"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopRig rig;
        rig.coins(c.coins);
        // Keys go in before the first frame, so the shop reads them as progress left from earlier
        // play.
        for (const auto& [key, value] : c.keys) rig.game.store().set_string(key, value);
        rig.frame();
        EXPECT_EQ(rig.pressable(), c.pressable);
        EXPECT_EQ(rig.sold(), c.sold);
        EXPECT_EQ(rig.shop.Coins, c.coins);
        EXPECT_EQ(rig.shop.CoinsText->text, "Coins: " + std::to_string(c.coins));
    }
}

TEST(NewShopManager, EachItemSellsAtItsExactPriceOnceAndTheNextFrameShowsIt) {
    const char* const keys[] = {"car1", "car2", "car3", "car4", "car5", "car6", "car7", "citymap"};
    // The prices are written out here instead of being read from M::items, so a changed price
    // fails the test. Starting with exactly the price also shows that the comparison includes
    // equality.
    const int prices[] = {50, 100, 150, 300, 350, 400, 650, 300};
    for (std::size_t i = 0; i < M::items.size(); ++i) {
        SCOPED_TRACE(keys[i]);
        ShopRig rig;
        rig.coins(prices[i]);
        rig.frame();
        ASSERT_TRUE(rig.buttons[i]->pressable);
        rig.buy(i);
        EXPECT_EQ(rig.coins(), 0);
        EXPECT_EQ(rig.game.store().get_string(keys[i]), "true");
        // The buy changes the store; the label, the button and the sold marks are checked after a
        // frame has refreshed them.
        rig.frame();
        EXPECT_EQ(rig.shop.CoinsText->text, "Coins: 0");
        EXPECT_FALSE(rig.buttons[i]->pressable);
        EXPECT_TRUE(rig.captions[i]->active_self());
        EXPECT_TRUE(rig.panels[i]->active_self());
    }
}

TEST(NewShopManager, ABuyThatCannotBePaidOrIsOwnedChangesNothing) {
    struct Case {
        const char* what;
        int coins;
        std::string_view car1;
        int presses;  // of Car1Buy, in one frame
        int coins_after;
        std::string_view car1_after;
    };
    // In the first row 120 - 50 leaves 70, and a second payment would leave 20. The second press
    // has to be stopped by ownership, since 70 coins would still cover the price.
    const Case cases[] = {
        {"two presses in one frame pay once", 120, "", 2, 70, "true"},
        {"a press with one coin too few", 49, "", 1, 49, ""},
        {"a press with nothing at all", 0, "", 1, 0, ""},
        {"a press for a car already owned", 500, "true", 1, 500, "true"},
        {"a negative balance never falls further", -5, "", 1, -5, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ShopRig rig;
        rig.coins(c.coins);
        if (!c.car1.empty()) rig.game.store().set_string("car1", c.car1);
        rig.frame();
        // No frame runs between presses, so the buttons still show the state from before the first
        // one and cannot do the refusing.
        for (int i = 0; i < c.presses; ++i) rig.buy(0);
        EXPECT_EQ(rig.coins(), c.coins_after);
        EXPECT_EQ(rig.game.store().get_string("car1"), c.car1_after);
    }
}

TEST(NewShopManager, AfterTheBalanceFellABuyOfTheSamePriceIsRefused) {
    // Car 4 and the map both cost 300: with 300 coins both buttons show, but one purchase only.
    ShopRig rig;
    rig.coins(300);
    rig.frame();
    ASSERT_EQ(rig.pressable(), "PPPP---P");
    rig.buy(3);
    // The second buy comes before any refresh, so it must be judged by the 0 coins left in the
    // store, not by the 300 the buttons were set from.
    rig.buy(M::city_map);
    EXPECT_EQ(rig.coins(), 0);
    EXPECT_EQ(rig.game.store().get_string("car4"), "true");
    EXPECT_EQ(rig.game.store().get_string("citymap"), "");
}

// Both shops use the key "car1", the older one with the value "car1". Writing "true" over it would
// wipe out the older purchase, so this shop's purchase goes under "ShopCar1" and ownership has to
// consider both keys.
TEST(NewShopManager, BuyingACarTheOlderShopMarkedKeepsThatMark) {
    ShopRig rig;
    rig.coins(100);
    rig.game.store().set_string("car1", "car1");
    // No frame has run yet, so the buy has to work from the store alone: 100 - 50 = 50.
    rig.buy(0);
    EXPECT_EQ(rig.coins(), 50);
    EXPECT_EQ(rig.game.store().get_string("car1"), "car1") << "the older shop's car1 stays bought";
    EXPECT_EQ(rig.game.store().get_string("ShopCar1"), "true");
    // The two shops' ownership is asked for separately, and after the buy both must answer yes.
    EXPECT_TRUE(state::shop_car_bought(rig.game.store(), 1));
    EXPECT_TRUE(state::legacy_car_bought(rig.game.store(), 1));
    rig.buy(0);
    EXPECT_EQ(rig.coins(), 50) << "owned now, through the extra key";
}

// The two track pickers' locks, with their 10-coin buttons.
struct LockRig {
    testing::HeadlessScene game;
    UnlockCityMaps& locks = game.add_object("CityMapLocks").add<UnlockCityMaps>();
    LockRig() {
        locks.LockPanel = &game.add_object("LockPanel");
        locks.LockPanelP2 = &game.add_object("LockPanelP2");
        locks.BuyButton = &game.add_object("BuyButton");
        locks.BuyButtonP2 = &game.add_object("BuyButtonP2");
    }
    void coins(int n) { game.store().set_int(state::keys::Coins, n); }
    int coins() { return game.store().get_int(state::keys::Coins); }
    // locked() and open() each need both pickers to agree. With one panel shown and the other
    // hidden both return false, so neither is simply the opposite of the other.
    bool locked() { return locks.LockPanel->active_self() && locks.LockPanelP2->active_self(); }
    bool open() { return !locks.LockPanel->active_self() && !locks.LockPanelP2->active_self(); }
    // True only while both buttons show. A false result does not tell which one is gone, so the
    // visit test checks the two separately after the buy.
    bool offered() { return locks.BuyButton->active_self() && locks.BuyButtonP2->active_self(); }
};

TEST(UnlockCityMaps, TenCoinsOpenTheMapForThisVisitAndTheOfferGoesForTheVisit) {
    LockRig rig;
    rig.coins(10);
    rig.game.run_frames(1);
    EXPECT_TRUE(rig.offered());
    EXPECT_TRUE(rig.locked());
    rig.locks.Buy();
    EXPECT_EQ(rig.coins(), 0);
    // The panels are hidden by Buy itself, before another frame runs; the buy buttons are checked
    // after the next one.
    EXPECT_TRUE(rig.open());
    rig.game.run_frames(1);
    EXPECT_FALSE(rig.locks.BuyButton->active_self());
    EXPECT_FALSE(rig.locks.BuyButtonP2->active_self());
    rig.coins(40);  // an advert paid meanwhile: the offer stays gone for this visit
    rig.game.run_frames(3);
    EXPECT_FALSE(rig.offered());
    EXPECT_FALSE(rig.game.store().has_key("citymap")) << "a visit is not stored";
}

TEST(UnlockCityMaps, TheVisitChargesOnlyWhenItCanPayAndTheMapIsShut) {
    struct Case {
        const char* what;
        int coins;
        bool bought;
        bool already_open;  // an advert or an earlier Buy opened it this visit
        int presses;
        int coins_after;
        bool open_after;
    };
    // With 25 coins the first press pays 10 and opens the map; the second finds it open and takes
    // nothing, leaving 15 rather than 5. Nine coins are one short, so the balance and the locks
    // stay as they were.
    const Case cases[] = {
        {"nine coins", 9, false, false, 1, 9, false},
        {"two presses in one frame", 25, false, false, 2, 15, true},
        {"the map bought", 50, true, false, 1, 50, true},
        {"opened by the advert", 50, false, true, 1, 50, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        LockRig rig;
        rig.coins(c.coins);
        if (c.bought) rig.game.store().set_string("citymap", "true");
        rig.game.run_frames(1);
        // Hiding both panels stands for the advert. Nothing is stored, so Buy can only learn that
        // the map is open from the panels themselves.
        if (c.already_open) {
            rig.locks.LockPanel->set_active(false);
            rig.locks.LockPanelP2->set_active(false);
        }
        for (int i = 0; i < c.presses; ++i) rig.locks.Buy();
        EXPECT_EQ(rig.coins(), c.coins_after);
        EXPECT_EQ(rig.open(), c.open_after);
    }
}

TEST(UnlockCityMaps, ABoughtMapIsOpenEveryFrameWhateverTheBalance) {
    LockRig rig;
    rig.game.store().set_string("citymap", "true");
    rig.game.run_frames(1);
    EXPECT_TRUE(rig.open());
    EXPECT_FALSE(rig.offered()) << "no coins: the offer goes too";
    // Only one picker's panel is shown again. open() needs both hidden, so the next frame must
    // have put this one back from the stored key.
    rig.locks.LockPanel->set_active(true);  // whatever shows them again, the next frame hides them
    rig.game.run_frames(1);
    EXPECT_TRUE(rig.open());
}

}  // namespace
}  // namespace splitrace::economy
