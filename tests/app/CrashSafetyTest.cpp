// Crash safety end to end: the headless game wins races, collects advert rewards, buys cars in both
// shops, opens the city map for a visit, changes the settings and writes keys in a loop, and is
// killed with SIGKILL at random moments, a hundred times over, on a few data folders killed side by
// side. A moment is a step of the script the game must reach first, then a little more, so a slow
// machine moves the kills no earlier in the game. After each kill the store opens without complaint
// and holds what the acknowledged steps imply: the balance of the races won, rewards, visits and
// purchases, no car owned without its price paid, no value half-written.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <mutex>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_process.h"
#include "economy/NewShopManager.h"
#include "economy/ShopManager.h"
#include "economy/UnlockCityMaps.h"
#include "platform/settings_store.h"
#include "state/progress_keys.h"

namespace splitrace::app {
namespace {

namespace fs = std::filesystem;

using splitrace::testing::read_file;

// Long enough to span several pages of the store, carrying its number throughout, so a torn write
// would show.
std::string payload(int n) {
    std::string text;
    const std::string part = std::to_string(n) + ";";
    while (text.size() < 2 * 4096) text += part;
    return text;
}

// What the store holds of the loop: the balance, the counter, and the number the payload carries
// (one behind the counter when a kill fell between a step's two writes), what both shops sold and
// the two settings.
struct Progress {
    int coins = 0;
    int counter = 0;
    int payload = 0;
    int owned = 0;   // bit n - 1 set: shop car n bought
    int legacy = 0;  // bit n - 1 set: the older shop's car n (car1, car2, bugatti, f1) bought
    int car_bought = 0;
    std::string music;
    int graphics = 0;
    bool operator==(const Progress&) const = default;
};

std::ostream& operator<<(std::ostream& out, const Progress& p) {
    return out << p.coins << " coins, counter " << p.counter << ", payload " << p.payload << ", cars " << p.owned
               << ", older cars " << p.legacy << " (last " << p.car_bought << "), music \"" << p.music << "\", graphics "
               << p.graphics;
}

constexpr int shop_cars = 7;
constexpr int older_cars = 4;
int price_of(int car) { return economy::NewShopManager::items[static_cast<std::size_t>(car - 1)].price; }
int older_price_of(int car) { return economy::ShopManager::prices[static_cast<std::size_t>(car - 1)]; }

// A script that goes on from `from` event after event; `acknowledged_by` says what the store holds
// once the step that ends each event has printed its "ok".
struct LoopScript {
    std::string text;
    std::vector<std::pair<int, Progress>> acknowledged_by;  // step number, progress once it is ok
    int both_shops_sold = 0;  // the first step by which each shop has made a sale; 0 when none does
};

LoopScript loop_script(Progress from, std::mt19937& random, int events) {
    static const char* const tracks[] = {"Track1P1", "Track2P1", "Track3P1", "Track4P1"};
    static const char* const older_buys[] = {"Car1Click", "Car2Click", "BugattiClick", "F1Click"};
    LoopScript s;
    std::vector<std::string> steps = {R"({"ads": {"fill": true, "watch_to_end": true, "load_seconds": 0.1, "ad_seconds": 0.3}})",
                                      R"({"until": {"scene": 1}, "timeout": 5})",
                                      R"({"keys": {"PlayerCount": "1", "SelectedCar": )" +
                                          std::to_string(random() % 14) + "}}"};
    const auto to_menu = [&] {
        steps.push_back(R"({"scene": 0})");
        steps.push_back(R"({"until": {"scene": 1}, "timeout": 10})");
        steps.push_back(R"({"frames": 1})");
    };
    const auto to_shop = [&] {
        to_menu();
        steps.push_back(R"({"press": "ShopButton"})");
    };
    const auto race = [&](Progress& p) {
        // A few frames on the autopilot, then the laps are done and the win pays.
        const std::string track = tracks[random() % 4];
        steps.push_back(R"({"scene": ")" + track + R"("})");
        steps.push_back(R"({"until": {"scene": ")" + track + R"("}, "timeout": 10})");
        steps.push_back(R"({"autopilot": ["player1"]})");
        steps.push_back(R"({"run": )" + std::to_string(0.02 * (1 + random() % 10)) + "}");
        steps.push_back(R"({"set": {"LapChecker.laps": 4}})");
        p.coins += 10;
        steps.push_back(R"({"until": {"keys": {"Coins": )" + std::to_string(p.coins) + R"(}}, "timeout": 10})");
    };
    const auto reward = [&](Progress& p) {
        // A rewarded advert watched to the end pays 20.
        to_shop();
        steps.push_back(R"({"until": {"pressable": {"FreeCoinsButton": true}}, "timeout": 10})");
        steps.push_back(R"({"press": "FreeCoinsButton"})");
        p.coins += 20;
        steps.push_back(R"({"until": {"keys": {"Coins": )" + std::to_string(p.coins) + R"(}}, "timeout": 10})");
    };
    Progress p = from;
    int first_sale = 0, first_older_sale = 0;
    for (int e = 0; e < events; ++e) {
        int buy = 0;  // the cheapest car not owned yet, when the balance covers it
        for (int car = 1; car <= shop_cars && !buy; ++car)
            if (!(p.owned & (1 << (car - 1))) && p.coins >= price_of(car)) buy = car;
        int older = 0;
        for (int car = 1; car <= older_cars && !older; ++car)
            if (!(p.legacy & (1 << (car - 1))) && p.coins >= older_price_of(car)) older = car;
        switch (e % 8) {
            case 0:
            case 4: race(p); break;
            case 1:
                // Two writes in one step, the counter first.
                p.payload = ++p.counter;
                steps.push_back(R"({"keys": {"Counter": )" + std::to_string(p.counter) + R"(, "Payload": ")" +
                                payload(p.counter) + R"("}})");
                break;
            case 2: reward(p); break;
            case 3:
                if (!buy) {
                    race(p);
                    break;
                }
                // A purchase: paid and recorded together, acknowledged once the call returns.
                to_shop();
                steps.push_back(R"({"call": "NewShopManager.Car)" + std::to_string(buy) + R"(Buy"})");
                p.coins -= price_of(buy);
                p.owned |= 1 << (buy - 1);
                if (!first_sale) first_sale = static_cast<int>(steps.size());
                break;
            case 5:
                if (p.coins < economy::UnlockCityMaps::visit_price) {
                    reward(p);
                    break;
                }
                // The city map opened for one visit.
                to_menu();
                steps.push_back(R"({"call": "UnlockCityMaps.Buy"})");
                p.coins -= economy::UnlockCityMaps::visit_price;
                break;
            case 6:
                to_menu();
                if (random() % 2) {
                    steps.push_back(R"({"press": "MusicToggle"})");
                    p.music = p.music == "Muted" ? "Playing" : "Muted";
                } else {
                    p.graphics = 1 + static_cast<int>(random() % 5);
                    steps.push_back(R"({"set": {"GraphicsDropdown:Dropdown.value": )" + std::to_string(p.graphics) + "}}");
                    steps.push_back(R"({"frames": 1})");
                }
                break;
            case 7:
                if (!older) {
                    reward(p);
                    break;
                }
                // The older shop, in the city's picking overlay: paid, marked and counted together.
                steps.push_back(R"({"scene": "FreePlayCity 1"})");
                steps.push_back(R"({"until": {"scene": "FreePlayCity 1"}, "timeout": 10})");
                steps.push_back(R"({"call": "ShopManager.)" + std::string(older_buys[older - 1]) + R"("})");
                p.coins -= older_price_of(older);
                p.legacy |= 1 << (older - 1);
                p.car_bought = older;
                if (!first_older_sale) first_older_sale = static_cast<int>(steps.size());
                break;
        }
        s.acknowledged_by.emplace_back(static_cast<int>(steps.size()), p);
    }
    if (first_sale && first_older_sale) s.both_shops_sold = std::max(first_sale, first_older_sale);
    // The game must still be running when its kill falls, however soon after its target step the
    // script's events are done: it plays on, writing nothing, until the kill.
    steps.push_back(R"({"run": 100000})");
    s.text = R"({"steps": [)";
    for (std::size_t i = 0; i < steps.size(); ++i) s.text += (i ? ",\n" : "\n") + steps[i];
    s.text += "\n]}";
    return s;
}

// The number of the last step whose whole "ok" line was printed before the kill; 0 for none.
int last_acknowledged(const std::string& out) {
    int last = 0;
    std::size_t start = 0;
    for (std::size_t end; (end = out.find('\n', start)) != std::string::npos; start = end + 1) {
        const std::string line = out.substr(start, end - start);
        if (line.size() > 1 && line[0] == '[' && line.find("}: ok") != std::string::npos) last = std::atoi(line.c_str() + 1);
    }
    return last;
}

// What the store in `data` holds of the loop.
Progress read_progress(platform::SettingsStore& store) {
    Progress found;
    found.coins = store.get_int("Coins");
    found.counter = store.get_int("Counter");
    const std::string text = store.get_string("Payload");
    found.payload = text.empty() ? 0 : std::atoi(text.c_str());
    for (int car = 1; car <= shop_cars; ++car)
        if (state::shop_car_bought(store, car)) found.owned |= 1 << (car - 1);
    for (int car = 1; car <= older_cars; ++car)
        if (state::legacy_car_bought(store, car)) found.legacy |= 1 << (car - 1);
    found.car_bought = store.get_int("CarBought");
    found.music = store.get_string("Music");
    found.graphics = store.get_int("Graphics");
    return found;
}

// Held while this process starts a game or has a store open. A child being started holds a copy of
// every descriptor of this process until it runs the game, the lock of a store open here included,
// and a game started in another lane meanwhile would find its folder taken.
std::mutex spawn_or_open;

// One store killed again and again: its own folder, its own random kill moments and scripts.
struct Lane {
    int kills = 0;  // made so far
    unsigned seed = 0;
    fs::path work;
    int acknowledged_events = 0;
    Progress now;
};

// Kills the lane's game until `kills_left` runs out. A kill waits for the game to reach a step
// picked at random, however slow the machine, and then falls a moment later, inside the steps that
// follow; a few fall in start-up instead, while the store opens. The first kill of a lane waits for
// both shops' first sales, so that every lane has bought in each.
void kill_again_and_again(const fs::path& program, Lane& lane, std::atomic<int>& kills_left) {
    SCOPED_TRACE("store " + lane.work.filename().string() + ", seed " + std::to_string(lane.seed));
    std::mt19937 random(lane.seed);
    const fs::path data = lane.work / "data";
    Progress& now = lane.now;
    while (kills_left.fetch_sub(1) > 0) {
        SCOPED_TRACE("kill " + std::to_string(++lane.kills) + " of this store");
        // More events than a run gets through before its kill.
        const LoopScript script = loop_script(now, random, 48);
        std::ofstream(lane.work / "loop.json") << script.text;
        int target = 0;  // the step to wait for; 0 kills in start-up
        if (lane.kills == 1) {
            ASSERT_GT(script.both_shops_sold, 0) << "the script sells in both shops";
            target = script.both_shops_sold;
        } else if (random() % 8 != 0) {
            target = 1 + static_cast<int>(random() % static_cast<unsigned>(script.acknowledged_by[11].first));
        }
        pid_t pid = -1;
        {
            std::lock_guard hold(spawn_or_open);
            pid = splitrace::testing::spawn_game(
                program, {"--headless", "--data-dir", data.string(), "--script", (lane.work / "loop.json").string()},
                lane.work / "out", lane.work / "err");
        }
        ASSERT_GE(pid, 0);
        while (target > 0 && last_acknowledged(read_file(lane.work / "out")) < target) {
            int status = 0;
            ASSERT_EQ(::waitpid(pid, &status, WNOHANG), 0) << "the game stopped by itself, status " << status << ": " << [&] {
                const std::string out = read_file(lane.work / "out");
                return out.substr(out.size() > 600 ? out.size() - 600 : 0) + read_file(lane.work / "err");
            }();
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 20000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game stopped by itself, status " << status << ": " << [&] {
                   const std::string out = read_file(lane.work / "out");
                   return out.substr(out.size() > 600 ? out.size() - 600 : 0) + read_file(lane.work / "err");
               }();

        // What the acknowledged steps imply, and the one event that may have happened unannounced.
        const int last = last_acknowledged(read_file(lane.work / "out"));
        Progress acked = now;
        std::size_t next = 0;
        while (next < script.acknowledged_by.size() && script.acknowledged_by[next].first <= last)
            acked = script.acknowledged_by[next++].second;
        const Progress maybe = next < script.acknowledged_by.size() ? script.acknowledged_by[next].second : acked;
        lane.acknowledged_events += static_cast<int>(next);

        std::unique_lock hold(spawn_or_open);
        platform::OpenedStore opened = platform::open_settings_store(data);
        ASSERT_NE(opened.store, nullptr) << opened.message;
        EXPECT_EQ(opened.message, "") << "the store opened as it was left";
        // The payload must be one of the whole values written; which one it is, is read from it.
        const std::string text = opened.store->get_string("Payload");
        const int carried = text.empty() ? 0 : std::atoi(text.c_str());
        ASSERT_TRUE(text == (carried == 0 ? std::string() : payload(carried))) << "payload begins " << text.substr(0, 24);
        const Progress found = read_progress(*opened.store);
        opened.store.reset();
        hold.unlock();
        // A kill between a step's two writes keeps the new counter beside the old payload.
        Progress torn = maybe;
        torn.payload = acked.payload;
        EXPECT_TRUE(found == acked || found == maybe || found == torn)
            << "acknowledged (step " << last << ") " << acked << "; found " << found;
        // A fault in any store stops them all.
        if (::testing::Test::HasFailure()) return;
        now = found;
    }
}

TEST(CrashSafety, KilledAtRandomMomentsTheStoreHoldsWhatWasAcknowledged) {
    const fs::path program = splitrace::testing::built_game();
    ASSERT_FALSE(program.empty());
    const fs::path work = splitrace::testing::temp_path_for_test("crash-test");
    fs::remove_all(work);
    const int kills = std::getenv("SPLITRACE_CRASH_KILLS") ? std::atoi(std::getenv("SPLITRACE_CRASH_KILLS")) : 100;
    const unsigned seed = std::random_device{}();
    SCOPED_TRACE("seed " + std::to_string(seed));

    // The kills are shared among stores killed side by side, each on its own folder: every kill and
    // every check still happens, in less time.
    // CTest books as many processors for this test as it has stores.
    constexpr int stores = 8;
    std::vector<Lane> lanes(static_cast<std::size_t>(std::clamp(kills, 1, stores)));
    for (std::size_t i = 0; i < lanes.size(); ++i) {
        lanes[i].seed = seed + static_cast<unsigned>(i);
        lanes[i].work = work / ("store-" + std::to_string(i + 1));
        fs::create_directories(lanes[i].work);
    }
    std::atomic<int> kills_left = kills;
    std::vector<std::thread> threads;
    for (Lane& lane : lanes)
        threads.emplace_back([&program, &lane, &kills_left] { kill_again_and_again(program, lane, kills_left); });
    for (std::thread& t : threads) t.join();
    if (::testing::Test::HasFailure()) return;  // the folders stay for a look

    int acknowledged_events = 0;
    for (const Lane& lane : lanes) {
        acknowledged_events += lane.acknowledged_events;
        if (lane.kills > 0) {
            EXPECT_NE(lane.now.owned, 0) << "no car was bought in " << lane.work.filename().string();
            EXPECT_NE(lane.now.legacy, 0) << "no older car was bought in " << lane.work.filename().string();
        }
    }
    EXPECT_GT(acknowledged_events, kills) << "the kills fell mostly before anything was played";
    std::cout << kills << " kills in " << lanes.size() << " stores, " << acknowledged_events << " acknowledged events;";
    for (const Lane& lane : lanes)
        std::cout << " " << lane.kills << " kills, " << lane.now << ";";
    std::cout << "\n";
    std::error_code ec;
    fs::remove_all(work, ec);
}

}  // namespace
}  // namespace splitrace::app
