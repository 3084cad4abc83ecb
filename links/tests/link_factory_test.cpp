#include "link_factory.h"

#include "poll.h"

#include <gtest/gtest.h>

using namespace velmora;

TEST(LinkFactory, MakesTheChosenLink)
{
    LinkOptions sim; // not the default on Windows, where MaxIm's automation object is
    sim.kind = LinkOptions::Kind::Simulator;
    EXPECT_EQ(makeLink(sim)->describe(), "the simulated guider");

    LinkOptions phd2;
    phd2.kind = LinkOptions::Kind::Phd2;
    phd2.host = "guider.local";
    phd2.port = 4401;
    EXPECT_EQ(makeLink(phd2)->describe(), "PHD2 at guider.local:4401");
    phd2.host = "::1";
    EXPECT_EQ(makeLink(phd2)->describe(), "PHD2 at [::1]:4401");

    LinkOptions replay;
    replay.kind = LinkOptions::Kind::Replay;
    replay.replayFile = "/tmp/run1.txt";
    EXPECT_EQ(makeLink(replay)->describe(), "the replay of /tmp/run1.txt");
}

TEST(LinkFactory, SimulatorTakesItsCycleAndSeed)
{
    // The same seed gives the same measurements; the cycle sets when they come.
    auto measurements = [](std::uint32_t seed) {
        double now = 0;
        LinkOptions options;
        options.kind = LinkOptions::Kind::Simulator;
        options.guideCycleSeconds = 0.5;
        options.seed = seed;
        auto link = makeLink(options, [&now] { return now; });
        link->open();
        std::vector<double> xs;
        for (int tick = 0; tick < 26; ++tick) { // 5.2 s of 200 ms ticks: ten half-second cycles
            now += 0.2;
            if (const auto m = test::pollOnce(*link))
                xs.push_back(m->first);
        }
        return xs;
    };
    const std::vector<double> a = measurements(42);
    EXPECT_EQ(a.size(), 10u);
    EXPECT_EQ(measurements(42), a);
    EXPECT_NE(measurements(43), a);
}
