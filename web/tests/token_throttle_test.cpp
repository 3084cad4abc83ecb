// Guessing the live page's token: the delay grows per address, is bounded, and is forgotten.
#include "token_throttle.h"

#include <gtest/gtest.h>

namespace velmora {
namespace {

TEST(TokenThrottle, EachRefusalOfOneAddressWaitsLongerUpToTheBound)
{
    TokenThrottle throttle;
    const std::int64_t expected[] = {100, 200, 400, 800, 1600, 3000, 3000};
    std::int64_t now = 0;
    for (const std::int64_t delay : expected) {
        EXPECT_EQ(throttle.refuse("10.0.0.9", now), delay);
        now += 500;
    }
    // Another address starts afresh; every refusal is counted.
    EXPECT_EQ(throttle.refuse("10.0.0.10", now), 100);
    EXPECT_EQ(throttle.refusals(), 8);
}

TEST(TokenThrottle, AnAddressWaitsUntilItsLastRefusalsDelayIsOver)
{
    TokenThrottle throttle;
    EXPECT_EQ(throttle.waitMs("10.0.0.9", 0), 0);
    throttle.refuse("10.0.0.9", 1000);
    const struct {
        std::int64_t nowMs, waitMs;
    } cases[] = {{1000, 100}, {1060, 40}, {1100, 0}, {5000, 0}};
    for (const auto &c : cases)
        EXPECT_EQ(throttle.waitMs("10.0.0.9", c.nowMs), c.waitMs) << c.nowMs;
    // The next refusal waits longer, from its own time; other addresses never wait.
    throttle.refuse("10.0.0.9", 1100);
    EXPECT_EQ(throttle.waitMs("10.0.0.9", 1100), 200);
    EXPECT_EQ(throttle.waitMs("10.0.0.10", 1100), 0);
}

TEST(TokenThrottle, AQuietMinuteIsForgivenAndTheRecordStaysBounded)
{
    TokenThrottle throttle;
    throttle.refuse("a", 0);
    throttle.refuse("a", 1000);
    EXPECT_EQ(throttle.refuse("a", 1000 + TokenThrottle::ForgetMs), 400); // not quiet long enough
    EXPECT_EQ(throttle.refuse("a", 1001 + 2 * TokenThrottle::ForgetMs), 100);

    // Many addresses, each once: the oldest are let go, the latest are remembered.
    for (std::size_t k = 0; k < TokenThrottle::MaxAddresses + 10; ++k)
        throttle.refuse("host" + std::to_string(k), 200000 + std::int64_t(k));
    EXPECT_EQ(throttle.refuse("host" + std::to_string(TokenThrottle::MaxAddresses + 9), 201100), 200);
    EXPECT_EQ(throttle.refuse("host0", 201100), 100);
}

} // namespace
} // namespace velmora
