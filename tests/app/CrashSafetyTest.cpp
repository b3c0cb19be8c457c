// Crash safety end to end: the headless game wins races, collects advert rewards, buys shop cars and
// writes keys in a loop and is killed with SIGKILL at random moments, a hundred times over, on a few
// data folders killed side by side. After each kill the store opens without complaint and holds what
// the acknowledged steps imply: the balance of the races won, rewards and purchases, no car owned
// without its price paid, no value half-written.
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
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "app/game_process.h"
#include "economy/NewShopManager.h"
#include "platform/settings_store.h"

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
// (one behind the counter when a kill fell between a step's two writes).
struct Progress {
    int coins = 0;
    int counter = 0;
    int payload = 0;
    int owned = 0;  // bit n - 1 set: shop car n bought
    bool operator==(const Progress&) const = default;
};

constexpr int shop_cars = 7;
int price_of(int car) { return economy::NewShopManager::items[static_cast<std::size_t>(car - 1)].price; }

// A script that goes on from `from` event after event; `after[k]` is what the store holds once step
// k (counting from 1) has printed its "ok", for the steps that end an event.
struct LoopScript {
    std::string text;
    std::vector<std::pair<int, Progress>> acknowledged_by;  // step number, progress once it is ok
};

LoopScript loop_script(Progress from, std::mt19937& random, int events) {
    static const char* const tracks[] = {"Track1P1", "Track2P1", "Track3P1", "Track4P1"};
    LoopScript s;
    std::vector<std::string> steps = {R"({"ads": {"fill": true, "watch_to_end": true, "load_seconds": 0.1, "ad_seconds": 0.3}})",
                                      R"({"until": {"scene": 1}, "timeout": 5})",
                                      R"({"keys": {"PlayerCount": "1", "SelectedCar": )" +
                                          std::to_string(random() % 14) + "}}"};
    const auto to_shop = [&] {
        steps.push_back(R"({"scene": 0})");
        steps.push_back(R"({"until": {"scene": 1}, "timeout": 10})");
        steps.push_back(R"({"press": "ShopButton"})");
    };
    Progress p = from;
    for (int e = 0; e < events; ++e) {
        int buy = 0;  // the cheapest car not owned yet, when the balance covers it
        for (int car = 1; car <= shop_cars && !buy; ++car)
            if (!(p.owned & (1 << (car - 1))) && p.coins >= price_of(car)) buy = car;
        if (e % 4 == 3 && buy) {
            // A purchase: paid and recorded together, acknowledged once the call returns.
            to_shop();
            steps.push_back(R"({"call": "NewShopManager.Car)" + std::to_string(buy) + R"(Buy"})");
            p.coins -= price_of(buy);
            p.owned |= 1 << (buy - 1);
        } else if (e % 4 == 2) {
            // A rewarded advert watched to the end pays 20.
            to_shop();
            steps.push_back(R"({"until": {"pressable": {"FreeCoinsButton": true}}, "timeout": 10})");
            steps.push_back(R"({"press": "FreeCoinsButton"})");
            p.coins += 20;
            steps.push_back(R"({"until": {"keys": {"Coins": )" + std::to_string(p.coins) + R"(}}, "timeout": 10})");
        } else if (e % 2 == 0 || e % 4 == 3) {
            // A race won: a few frames on the autopilot, then the laps are done and the win pays.
            const std::string track = tracks[random() % 4];
            steps.push_back(R"({"scene": ")" + track + R"("})");
            steps.push_back(R"({"until": {"scene": ")" + track + R"("}, "timeout": 10})");
            steps.push_back(R"({"autopilot": ["player1"]})");
            steps.push_back(R"({"run": )" + std::to_string(0.02 * (1 + random() % 10)) + "}");
            steps.push_back(R"({"set": {"LapChecker.laps": 4}})");
            p.coins += 10;
            steps.push_back(R"({"until": {"keys": {"Coins": )" + std::to_string(p.coins) + R"(}}, "timeout": 10})");
        } else {
            // Two writes in one step, the counter first.
            p.payload = ++p.counter;
            steps.push_back(R"({"keys": {"Counter": )" + std::to_string(p.counter) + R"(, "Payload": ")" +
                            payload(p.counter) + R"("}})");
        }
        s.acknowledged_by.emplace_back(static_cast<int>(steps.size()), p);
    }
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

// One store killed again and again: its own folder, its own random kill moments and scripts.
struct Lane {
    int kills = 0;  // made so far
    unsigned seed = 0;
    fs::path work;
    int acknowledged_events = 0;
    Progress now;
};

// Kills the lane's game until `kills_left` runs out: a store whose waits were short takes more.
void kill_again_and_again(const fs::path& program, Lane& lane, std::atomic<int>& kills_left) {
    SCOPED_TRACE("store " + lane.work.filename().string() + ", seed " + std::to_string(lane.seed));
    std::mt19937 random(lane.seed);
    const fs::path data = lane.work / "data";
    Progress& now = lane.now;
    while (kills_left.fetch_sub(1) > 0) {
        SCOPED_TRACE("kill " + std::to_string(++lane.kills) + " of this store");
        // More events than a run gets through before its kill, and a file small enough to read at once.
        const LoopScript script = loop_script(now, random, 1000);
        std::ofstream(lane.work / "loop.json") << script.text;
        const pid_t pid = splitrace::testing::spawn_game(
            program, {"--headless", "--data-dir", data.string(), "--script", (lane.work / "loop.json").string()},
            lane.work / "out", lane.work / "err");
        ASSERT_GE(pid, 0);
        // From start-up (the store opening) to well into the loop.
        std::this_thread::sleep_for(std::chrono::microseconds(random() % 500000));
        ::kill(pid, SIGKILL);
        int status = 0;
        ASSERT_EQ(::waitpid(pid, &status, 0), pid);
        ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL)
            << "the game stopped by itself, status " << status << ": " << [&] {
                   const std::string out = read_file(lane.work / "out");
                   return out.substr(out.size() > 600 ? out.size() - 600 : 0);
               }();

        // What the acknowledged steps imply, and the one event that may have happened unannounced.
        const int last = last_acknowledged(read_file(lane.work / "out"));
        Progress acked = now;
        std::size_t next = 0;
        while (next < script.acknowledged_by.size() && script.acknowledged_by[next].first <= last)
            acked = script.acknowledged_by[next++].second;
        const Progress maybe = next < script.acknowledged_by.size() ? script.acknowledged_by[next].second : acked;
        lane.acknowledged_events += static_cast<int>(next);

        platform::OpenedStore opened = platform::open_settings_store(data);
        ASSERT_NE(opened.store, nullptr) << opened.message;
        EXPECT_EQ(opened.message, "") << "the store opened as it was left";
        // The payload must be one of the whole values written; which one it is, is read from it.
        const std::string text = opened.store->get_string("Payload");
        const int carried = text.empty() ? 0 : std::atoi(text.c_str());
        ASSERT_TRUE(text == (carried == 0 ? std::string() : payload(carried))) << "payload begins " << text.substr(0, 24);
        int owned = 0;
        for (int car = 1; car <= shop_cars; ++car)
            if (opened.store->get_string("car" + std::to_string(car)) == "true") owned |= 1 << (car - 1);
        const Progress found{opened.store->get_int("Coins"), opened.store->get_int("Counter"), carried, owned};
        // A kill between a step's two writes keeps the new counter beside the old payload.
        const Progress torn{maybe.coins, maybe.counter, acked.payload, maybe.owned};
        EXPECT_TRUE(found == acked || found == maybe || found == torn)
            << "acknowledged (step " << last << ") " << acked.coins << " coins, counter " << acked.counter << ", payload "
            << acked.payload << ", cars " << acked.owned << "; found " << found.coins << ", " << found.counter << ", "
            << found.payload << ", " << found.owned;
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

    // Each kill waits up to half a second of wall clock, so the kills are shared among stores
    // killed side by side, each on its own folder: every kill and every check still happens.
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
        }
    }
    EXPECT_GT(acknowledged_events, kills) << "the kills fell mostly before anything was played";
    std::cout << kills << " kills in " << lanes.size() << " stores, " << acknowledged_events << " acknowledged events;";
    for (const Lane& lane : lanes)
        std::cout << " " << lane.kills << " kills, " << lane.now.coins << " coins, cars " << lane.now.owned << ";";
    std::cout << "\n";
    std::error_code ec;
    fs::remove_all(work, ec);
}

}  // namespace
}  // namespace splitrace::app
