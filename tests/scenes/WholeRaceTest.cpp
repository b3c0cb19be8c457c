// A whole one-player race through the game's own catalogue, autopilot against the bot, from the
// track pick to the result: it ends, it pays what the result says, and the same seed plays the same
// race to the frame.
#include <gtest/gtest.h>

#include <memory>

#include "platform/clock.h"
#include "platform/engine.h"
#include "platform/scene.h"
#include "platform/scene_loader.h"
#include "platform/scene_object.h"
#include "race/LapChecker.h"
#include "scenes/game_boot.h"
#include "state/progress_keys.h"
#include "vehicles/autopilot.h"

namespace splitrace::scenes {
namespace {

struct Outcome {
    long frames = 0;
    bool player_won = false;
    bool bot_won = false;
    int coins = 0;
    platform::Vec3 player{0.0f}, bot{0.0f};
};

Outcome race(std::uint64_t seed) {
    platform::Engine engine(platform::open_memory_settings_store(), seed);
    engine.log().set_echo(false);
    install_game(engine);
    auto& pilot = engine.add_service(std::make_unique<vehicles::Autopilot>(engine));
    engine.service<platform::SceneLoader>()->open("Track1P1");
    pilot.set_seats({"player1"});
    Outcome o;
    while (engine.clock().time_scale() > 0.0f && o.frames < 30000) {  // ten minutes of racing at most
        engine.run_frame(0.02f);
        ++o.frames;
    }
    platform::Scene& scene = *engine.scene();
    o.player_won = scene.find("P1WonPanel")->active_self();
    o.bot_won = scene.find("P2WonPanel")->active_self();
    o.coins = engine.store().get_int(state::keys::Coins);
    o.player = scene.find("CarHolder")->child(0).position();
    o.bot = scene.find("Bot")->position();
    return o;
}

TEST(WholeRace, EndsWithOneResultThatPaysOnlyAPlayersWin) {
    const Outcome o = race(1);
    ASSERT_LT(o.frames, 30000) << "no result in ten minutes";
    EXPECT_NE(o.player_won, o.bot_won);
    EXPECT_EQ(o.coins, o.player_won ? 10 : 0);
}

TEST(WholeRace, TheSameSeedPlaysTheSameRace) {
    const Outcome a = race(3), b = race(3);
    EXPECT_EQ(a.frames, b.frames);
    EXPECT_EQ(a.player_won, b.player_won);
    // Bit for bit: the headless game has no source of difference between runs.
    EXPECT_EQ(a.player.x, b.player.x);
    EXPECT_EQ(a.player.z, b.player.z);
    EXPECT_EQ(a.bot.x, b.bot.x);
    EXPECT_EQ(a.bot.z, b.bot.z);
}

}  // namespace
}  // namespace splitrace::scenes
