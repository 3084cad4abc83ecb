/*
 * Checks the order, the bound and the drop count of StepQueue, and that an empty queue pops
 * nothing.
 */
#include "step_queue.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(StepQueue, DeliversInOrderAndDropsTheOldestBeyondItsBound)
{
    StepQueue queue(3);
    // Five steps into room for three: 1 and 2 fall out, and 3, 4 and 5 stay.
    for (int k = 1; k <= 5; ++k)
        queue.push({double(k), -double(k)});
    EXPECT_EQ(queue.size(), 3u);
    EXPECT_EQ(queue.dropped(), 2);
    for (int k = 3; k <= 5; ++k) {
        const auto step = queue.pop();
        ASSERT_TRUE(step);
        EXPECT_EQ(step->dx, k);
        EXPECT_EQ(step->dy, -k);
    }
    EXPECT_FALSE(queue.pop());
}

TEST(StepQueue, NothingDroppedWithinTheBound)
{
    StepQueue queue(15000);
    for (int k = 0; k < 15000; ++k)
        queue.push({double(k), 0});
    EXPECT_EQ(queue.dropped(), 0);
    EXPECT_EQ(queue.pop()->dx, 0);
}

TEST(StepQueue, KeepNewestOnly)
{
    StepQueue queue(10);
    EXPECT_EQ(queue.keepNewestOnly(), 0u);
    for (int k = 1; k <= 4; ++k)
        queue.push({double(k), 0});
    // Returns how many steps it discarded: of 1 to 4 only 4 stays, so 3.
    EXPECT_EQ(queue.keepNewestOnly(), 3u);
    EXPECT_EQ(queue.pop()->dx, 4);
    EXPECT_FALSE(queue.pop());
}
