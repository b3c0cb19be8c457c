// The store that saves where it lives after each committed write: one save per write that took, none
// for reads or for a payment refused.
#include "platform/saved_store.h"

#include <gtest/gtest.h>

namespace splitrace::platform {
namespace {

TEST(SavedStore, SavesAfterEachCommittedWriteOnly) {
    int saves = 0;
    auto store = save_after_writes(open_memory_settings_store(), [&saves] { ++saves; });
    ASSERT_TRUE(store->set_int("Coins", 100));
    EXPECT_EQ(saves, 1);
    ASSERT_TRUE(store->set_string("car1", "true"));
    EXPECT_EQ(saves, 2);
    EXPECT_EQ(store->get_int("Coins"), 100);
    EXPECT_EQ(store->get_string("car1"), "true");
    EXPECT_TRUE(store->has_key("Coins"));
    EXPECT_EQ(saves, 2) << "a read saves nothing";

    EXPECT_EQ(store->add_int("Coins", -40, 0), 60);
    EXPECT_EQ(saves, 3);
    EXPECT_EQ(store->add_int("Coins", -100, 0), std::nullopt);
    EXPECT_EQ(saves, 3) << "a refused payment changed nothing, so nothing is saved";

    EXPECT_EQ(store->add_int_and_mark("Coins", -50, 0, "car2", "true"), 10);
    EXPECT_EQ(store->get_string("car2"), "true");
    EXPECT_EQ(saves, 4);
    EXPECT_EQ(store->add_int_and_mark("Coins", -50, 0, "car3", "true"), std::nullopt);
    EXPECT_FALSE(store->has_key("car3"));
    EXPECT_EQ(saves, 4);
}

}  // namespace
}  // namespace splitrace::platform
