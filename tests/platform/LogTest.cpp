// The platform log: one message, one line, whatever the message quotes.
#include "platform/log.h"

#include <gtest/gtest.h>

#include <string>

namespace splitrace::platform {
namespace {

// An ad network's failure message, a file's name or a command-line value once split one message
// into several lines of the log.
TEST(Log, EveryMessageIsOneLineOfTheLogAndOfItsEcho) {
    Log log;
    std::string seen;
    log.add_sink([&](std::string_view line) { seen = line; });
    ::testing::internal::CaptureStderr();
    log.write("HandleRewardedAdFailedToLoad event received with message: No\nfill\r\x1b[2J");
    log.write("plain");
    const std::string echoed = ::testing::internal::GetCapturedStderr();
    EXPECT_EQ(echoed, "HandleRewardedAdFailedToLoad event received with message: No fill  [2J\nplain\n");
    EXPECT_EQ(log.tail().front(), "HandleRewardedAdFailedToLoad event received with message: No fill  [2J");
    EXPECT_EQ(seen, "plain");
    EXPECT_EQ(log.lines_written(), 2u);
}

}  // namespace
}  // namespace splitrace::platform
