#include "link.h"
#include "simulated_guider.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;

namespace {
struct SimFixture {
    double now = 0;
    SimulatedGuider sim;
    explicit SimFixture(std::uint32_t seed, double cycle = 2.0)
        : sim({cycle, seed}, [this] { return now; })
    {
    }
    /// One poll as the tick makes it; the errors when a fresh measurement was ready.
    std::optional<std::pair<double, double>> poll()
    {
        const PollResult polled = sim.poll();
        if (polled.kind() != PollResult::Kind::Measured)
            return std::nullopt;
        return std::pair{polled.measurement().x, polled.measurement().y};
    }
};
} // namespace

TEST(SimulatedGuider, OneFreshMeasurementPerGuideCycle)
{
    SimFixture f(7);
    EXPECT_FALSE(f.poll()); // not opened yet
    ASSERT_TRUE(f.sim.open());
    int fresh = 0;
    for (int tick = 0; tick < 101; ++tick) { // just over 20 s of 200 ms polls
        f.now += 0.2;
        fresh += f.poll().has_value();
    }
    EXPECT_EQ(fresh, 10);
    EXPECT_TRUE(f.sim.temperature().has_value());
}

TEST(SimulatedGuider, SameSeedSameMeasurementsAndJumpsOccur)
{
    SimFixture a(42), b(42), c(43);
    for (SimFixture *f : {&a, &b, &c})
        f->sim.open();
    bool differs = false;
    int jumps = 0;
    double prevX = 0;
    for (int k = 0; k < 500; ++k) {
        a.now = b.now = c.now = 2.0 * (k + 1);
        const auto ma = a.poll(), mb = b.poll(), mc = c.poll();
        ASSERT_TRUE(ma && mb && mc);
        EXPECT_EQ(*ma, *mb);
        differs |= *ma != *mc;
        jumps += std::abs(ma->first - prevX) > 0.8;
        prevX = ma->first;
    }
    EXPECT_TRUE(differs);
    EXPECT_GT(jumps, 3); // now and then a step beyond the default deviation threshold
    EXPECT_LT(jumps, 100);
}

TEST(SimulatedGuider, DropsOutForAWhileAndSaysStarLost)
{
    // One measurement a second; from 10 s after the first poll, 30 s without any.
    double now = 0;
    SimulatedGuider sim({1.0, 3, 10, 30}, [&now] { return now; });
    sim.open();
    const auto freshAt = [&](double t) {
        now = t;
        return sim.poll().kind() == PollResult::Kind::Measured;
    };
    std::vector<double> fresh;
    for (int tick = 1; tick <= 300; ++tick) { // 60 s of 200 ms polls, the first at 0.2 s
        if (freshAt(tick / 5.0))
            fresh.push_back(tick / 5.0);
        if (tick == 100) { // 20 s: 9.8 s into the drop-out
            const GuiderState state = sim.guiderState();
            EXPECT_EQ(state.what, "star lost");
            EXPECT_EQ(state.detail, " (a simulated drop-out of 30 s)");
            EXPECT_NEAR(state.ageSeconds, 9.8, 1e-9);
        }
    }
    ASSERT_FALSE(fresh.empty());
    const auto gap = std::adjacent_find(fresh.begin(), fresh.end(), [](double a, double b) { return b - a > 1.5; });
    ASSERT_NE(gap, fresh.end());
    EXPECT_NEAR(*gap, 10.0, 0.01);        // the last before the drop-out (cycles end at whole seconds)
    EXPECT_NEAR(*(gap + 1), 41.0, 0.01);  // the first after it: the drop-out's cycles are lost
    EXPECT_EQ(std::distance(gap + 1, fresh.end()), 20); // 41 to 60 s
    EXPECT_EQ(sim.guiderState(), GuiderState{}); // measuring again
}
