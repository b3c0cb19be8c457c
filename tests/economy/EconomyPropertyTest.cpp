// Random play of the whole economy, seeded and reproducible: presses and direct calls of every buy,
// the city visit and the adverts, network changes (early closes, failed showings, late rewards),
// scene changes mid-advert, and frames between. After every step the balance is never negative and
// every coin is accounted for: a step between frames moves exactly the price of a purchase that
// could be paid (or nothing), a frame moves only whole 20-coin rewards, and once the network is
// quiet the rewards paid are exactly the free-coins showings watched to the end.
#include <gtest/gtest.h>

#include <functional>
#include <random>
#include <string>
#include <vector>

#include "ads/FreeCoins.h"
#include "ads/CityRewardedAd.h"
#include "ads/TryACarAd.h"
#include "economy/NewShopManager.h"
#include "economy/ShopManager.h"
#include "economy/UnlockCityMaps.h"
#include "platform/ad_service.h"
#include "platform/button.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"

namespace splitrace::economy {
namespace {

using platform::SceneObject;

class EconomyRun {
public:
    explicit EconomyRun(std::uint64_t seed) : engine_(platform::open_memory_settings_store(), seed), random_(seed) {
        engine_.log().set_echo(false);
        scenes::install_game(engine_);
        ads_ = engine_.service<platform::AdService>();
        loader_ = engine_.service<platform::SceneLoader>();
        store().set_int(state::keys::Coins, start_coins_ = pick(0, 400));
        loader_->open("Menu");
        frames(1);
    }

    void step() {
        const int what = pick(0, 99);
        if (what < 30) {
            frames(pick(1, 60));
        } else if (what < 45) {
            shop_buy(pick(0, 7), pick(0, 1) == 0);
        } else if (what < 52) {
            city_visit(pick(0, 1) == 0);
        } else if (what < 60) {
            legacy_buy(pick(1, 4));
        } else if (what < 75) {
            free_coins(pick(0, 1) == 0);
        } else if (what < 80) {
            between_frames([this] {
                if (auto* city = find<ads::CityRewardedAd>()) city->ShowAd();
                if (auto* trial = find<ads::TryACarAd>()) trial->ShowAd();
            });
        } else if (what < 90) {
            platform::AdNetworkSettings n = ads_->network();
            n.watch_to_end = pick(0, 3) != 0;
            n.show_fails = pick(0, 9) == 0;
            n.fill = pick(0, 9) != 0;
            const double delays[] = {0.0, 0.0, 0.3, 3.0};
            n.reward_delay_seconds = delays[pick(0, 3)];
            n.ad_seconds = pick(1, 5);
            ads_->set_network(n);
        } else {
            const char* scenes[] = {"Menu", "Menu", "Loading", "FreePlayCity 1"};
            const char* to = scenes[pick(0, 3)];
            between_frames([&] { loader_->open(to); });
            frames(1);
        }
    }

    // Quiet network, every advert settled: the rewards paid are the showings that earned one.
    void settle() {
        ads_->set_network({});
        frames(10);  // a scene just opened starts its placements, which ask for their adverts
        for (int i = 0; i < 1000 && !ads_->idle(); ++i) frames(10);
        EXPECT_TRUE(ads_->idle());
        EXPECT_EQ(rewards_paid_, rewards_earned_);
        EXPECT_EQ(coins(), start_coins_ + 20 * rewards_paid_ - spent_);
    }

    int purchases() const { return purchases_; }
    int rewards() const { return rewards_paid_; }

private:
    platform::SettingsStore& store() { return engine_.store(); }
    int coins() { return store().get_int(state::keys::Coins); }
    int pick(int low, int high) { return std::uniform_int_distribution<int>(low, high)(random_); }
    template <class T>
    T* find() {
        return engine_.scene() ? engine_.scene()->find_component<T>() : nullptr;
    }

    void between_frames(const std::function<void()>& work) {
        const int before = coins();
        engine_.run_between_frames(work);
        ASSERT_EQ(coins(), before) << "only purchases move coins between frames";
    }

    void frames(int n) {
        for (int i = 0; i < n; ++i) {
            const int before = coins();
            engine_.run_frame(0.02f);
            const int delta = coins() - before;
            ASSERT_GE(coins(), 0);
            ASSERT_TRUE(delta >= 0 && delta % 20 == 0) << "a frame moved " << delta << " coins";
            rewards_paid_ += delta / 20;
            show_panels();
        }
    }

    // As a player navigating there would: the shop and both track pickers, and the older shop.
    void show_panels() {
        if (!engine_.scene()) return;
        for (const char* panel : {"ShopPanel", "LevelsPanelP1", "LevelsPanel", "OldShopPanel"})
            if (SceneObject* o = engine_.scene()->find(panel)) o->set_active(true);
    }

    // A purchase, by a press of its button (refused when the button would not take it) or by a
    // direct call of its operation; `owned` and `price` say what the store allows before it.
    void purchase(bool owned, int price, const std::function<void()>& buy, const std::function<bool()>& owned_now) {
        const int before = coins();
        engine_.run_between_frames(buy);
        if (owned || before < price) {
            ASSERT_EQ(coins(), before) << "a purchase that could not be paid, or of what is owned";
        } else {
            ASSERT_EQ(coins(), before - price);
            ASSERT_TRUE(owned_now());
            spent_ += price;
            ++purchases_;
        }
        ASSERT_GE(coins(), 0);
    }

    void press_or(bool press, platform::Button* button, const std::function<void()>& call) {
        if (press) {
            if (button) button->press();
        } else {
            call();
        }
    }

    void shop_buy(int item, bool press) {
        auto* shop = find<NewShopManager>();
        if (!shop) return;
        platform::Button* const buttons[] = {shop->Car1, shop->Car2, shop->Car3, shop->Car4, shop->Car5, shop->Car6, shop->Car7, shop->CityMap};
        void (NewShopManager::*const ops[])() = {&NewShopManager::Car1Buy, &NewShopManager::Car2Buy, &NewShopManager::Car3Buy,
                                                 &NewShopManager::Car4Buy, &NewShopManager::Car5Buy, &NewShopManager::Car6Buy,
                                                 &NewShopManager::Car7Buy, &NewShopManager::CityMapBuy};
        const auto i = static_cast<std::size_t>(item);
        // A press goes through the button, whose pressable flag may be a frame old.
        if (press && !buttons[i]->can_press()) return;
        purchase(shop->owns(i), NewShopManager::items[i].price, [&] { press_or(press, buttons[i], [&] { (shop->*ops[i])(); }); },
                 [&] { return shop->owns(i); });
    }

    void city_visit(bool press) {
        auto* locks = find<UnlockCityMaps>();
        if (!locks) return;
        platform::Button* button = locks->BuyButton ? locks->BuyButton->get<platform::Button>() : nullptr;
        if (press && !(button && button->can_press())) return;
        const bool open = state::city_map_bought(store()) || (!locks->LockPanel->active_self() && !locks->LockPanelP2->active_self());
        purchase(open, UnlockCityMaps::visit_price, [&] { press_or(press, button, [&] { locks->Buy(); }); },
                 [&] { return !locks->LockPanel->active_self() && !locks->LockPanelP2->active_self(); });
    }

    void legacy_buy(int number) {
        auto* shop = find<ShopManager>();
        if (!shop) return;
        void (ShopManager::*const ops[])() = {&ShopManager::Car1Click, &ShopManager::Car2Click, &ShopManager::BugattiClick,
                                              &ShopManager::F1Click};
        const bool owned = state::legacy_car_bought(store(), number);
        const bool shop_car_before = number <= 2 && state::shop_car_bought(store(), number);
        purchase(owned, ShopManager::prices[static_cast<std::size_t>(number - 1)], [&] { (shop->*ops[number - 1])(); },
                 [&] { return state::legacy_car_bought(store(), number); });
        if (number <= 2) {
            ASSERT_EQ(state::shop_car_bought(store(), number), shop_car_before) << "one shop's sale erased the other's";
        }
    }

    void free_coins(bool press) {
        auto* placement = find<ads::FreeCoins>();
        if (!placement) return;
        const bool loaded = placement->rewarded_ad() && placement->rewarded_ad()->is_loaded();
        if (press && !(placement->adButton && placement->adButton->can_press())) return;
        between_frames([&] { press_or(press, placement->adButton, [&] { placement->ShowAd(); }); });
        if (!loaded) return;
        const platform::AdNetworkSettings& n = ads_->network();
        if (n.watch_to_end && !n.show_fails) ++rewards_earned_;
    }

    platform::Engine engine_;
    std::mt19937_64 random_;
    platform::AdService* ads_;
    platform::SceneLoader* loader_;
    int start_coins_ = 0;
    int spent_ = 0;
    int purchases_ = 0;
    int rewards_paid_ = 0;
    int rewards_earned_ = 0;
};

TEST(EconomyProperty, RandomPlayNeverGoesNegativeAndAccountsForEveryCoin) {
    int purchases = 0, rewards = 0;
    for (std::uint64_t seed = 1; seed <= 20; ++seed) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        EconomyRun run(seed);
        for (int i = 0; i < 300 && !::testing::Test::HasFatalFailure(); ++i) run.step();
        if (::testing::Test::HasFatalFailure()) return;
        run.settle();
        purchases += run.purchases();
        rewards += run.rewards();
    }
    // The runs did exercise both sides of the ledger.
    EXPECT_GT(purchases, 20);
    EXPECT_GT(rewards, 10);
}

}  // namespace
}  // namespace splitrace::economy
