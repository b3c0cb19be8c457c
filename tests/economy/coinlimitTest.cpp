// The guard on the balance: out-of-range balances are clamped, and the first clamp of a visit is
// the only one logged.
#include <gtest/gtest.h>

#include "economy/coinlimit.h"
#include "support/headless_scene.h"

namespace splitrace::economy {
namespace {

// Both tests put one coinlimit on an object, write a balance straight into the store and run
// frames, then compare the stored balance and the count of log lines written meanwhile. The limits
// are inclusive: 0 and 1000000 stay as they are, while -5 becomes 0 and 1000001 becomes 1000000.
TEST(coinlimit, ClampsBelowZeroAndAboveTheCeilingAndLeavesFairBalancesAlone) {
    const struct {
        int coins;
        int after;
        const char* line;  // logged, or null
    } cases[] = {
        {0, 0, nullptr},
        {2300, 2300, nullptr},
        {1000000, 1000000, nullptr},
        {-5, 0, "Coins: a balance of -5 is out of range (0 to 1000000); set to 0"},
        {1000001, 1000000, "Coins: a balance of 1000001 is out of range (0 to 1000000); set to 1000000"},
        {-2147483647 - 1, 0, "Coins: a balance of -2147483648 is out of range (0 to 1000000); set to 0"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.coins);
        testing::HeadlessScene game;
        game.add_object("ShopPanel").add<coinlimit>();
        game.store().set_int("Coins", c.coins);
        const std::size_t before = game.log().lines_written();
        // The second frame meets the balance already corrected and must not add another line.
        game.run_frames(2);
        EXPECT_EQ(game.store().get_int("Coins"), c.after);
        EXPECT_EQ(game.log().lines_written() - before, c.line ? 1u : 0u);
        if (c.line) {
            EXPECT_TRUE(game.log().contains(c.line));
        }
    }
}

TEST(coinlimit, AStoreEditedOverAndOverIsLoggedOncePerVisit) {
    testing::HeadlessScene game;
    game.add_object("ShopPanel").add<coinlimit>();
    const std::size_t before = game.log().lines_written();
    for (int i = 0; i < 5; ++i) {
        // Writes -1, then -2, down to -5, so all five frames have a balance to clamp though one
        // line is logged.
        game.store().set_int("Coins", -1 - i);
        game.run_frames(1);
        EXPECT_EQ(game.store().get_int("Coins"), 0);
    }
    EXPECT_EQ(game.log().lines_written() - before, 1u);
}

}  // namespace
}  // namespace splitrace::economy
