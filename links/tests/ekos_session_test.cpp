/*
 * Checks how Ekos' guide signals are decoded and how a session queues their frames, with
 * hand-built arguments and times in place of a bus. Signals go in through axisDelta() and
 * status(), samples come out of poll() at the scale it is given, and the counters and the status
 * text tell what was skipped or dropped. `Running` saves the tests the steps that bring KStars and
 * its guide module up.
 */
#include "ekos_session.h"

#include "numbers.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <random>

using namespace velmora;

namespace {

using Args = std::vector<BusValue>;

Args delta(double ra, double de) { return {BusValue::real(ra), BusValue::real(de)}; }
// The state number travels inside a structure of one int32; delta() above gives two bare doubles.
Args state(int value) { return {BusValue::structure({BusValue::int32(value)})}; }

/// A session with KStars running and its guide module answering.
struct Running {
    EkosSession session;
    double now = 100;
    Running()
    {
        session.kstarsRunning(true, now);
        session.guideModule(true, now);
    }
    // Polls until the answer is anything but Measured. A refused scale therefore ends the loop
    // just as an empty queue does, and tests that care about the difference call poll()
    // themselves.
    std::vector<Measurement> drain(double scale = 1)
    {
        std::vector<Measurement> taken;
        for (PollResult p = session.poll(scale); p.kind() == PollResult::Kind::Measured; p = session.poll(scale))
            taken.push_back(p.measurement());
        return taken;
    }
};

} // namespace

TEST(EkosDecoding, AxisDeltaIsExactlyTwoFiniteDoubles)
{
    EXPECT_EQ(decodeAxisDelta(delta(0.5, -1.25)), (Measurement{0.5, -1.25}));
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // Wrong counts (none, one, three), wrong types (an integer, a string), NaN, infinity, and two
    // good numbers wrapped in a structure: none may pass as a delta.
    const Args malformed[] = {
        {},
        {BusValue::real(1)},
        {BusValue::real(1), BusValue::real(2), BusValue::real(3)},
        {BusValue::int32(1), BusValue::real(2)},
        {BusValue::real(1), BusValue::other("s")},
        delta(nan, 0),
        delta(0, HUGE_VAL),
        {BusValue::structure({BusValue::real(1), BusValue::real(2)})},
    };
    for (const Args &args : malformed)
        EXPECT_EQ(decodeAxisDelta(args), std::nullopt) << args.size();
}

TEST(EkosDecoding, GuideStatesByTheirEnumValues)
{
    const struct {
        int value;
        const char *name;
    } known[] = {{0, "Idle"},         {1, "Aborted"},      {5, "Looping"},         {9, "Calibrating"},
                 {12, "Guiding"},     {13, "Suspended"},   {14, "Reacquiring"},    {15, "Dithering"},
                 {16, "Manual Dithering"}, {19, "Settling"}};
    for (const auto &k : known) {
        const std::optional<EkosGuideState> s = decodeGuideState(state(k.value));
        ASSERT_TRUE(s) << k.value;
        EXPECT_EQ(ekosStateName(*s), k.name);
        EXPECT_EQ(decodeGuideState({BusValue::int32(k.value)}), s); // a bare int, as a property may give it
    }
    // 20 lies just past the highest known state, 19. A number must also stand alone: a second one
    // beside it, inside the structure or as a bare argument, makes the signal malformed even when
    // both are 12.
    for (const Args &bad : {state(20), state(-1), Args{}, Args{BusValue::real(12)},
                            Args{BusValue::structure({BusValue::int32(12), BusValue::int32(1)})},
                            Args{BusValue::other("s")}, Args{BusValue::int32(12), BusValue::int32(12)}})
        EXPECT_EQ(decodeGuideState(bad), std::nullopt);
}

TEST(EkosDecoding, PixelsGiveBackEkosArcseconds)
{
    // With pixel scaling on, the sample is float(float(pixels) * scale): Ekos' value, exactly
    // where single precision has such a product, and never showing other thousandths.
    std::mt19937 random(5);
    std::uniform_real_distribution<double> arcsec(-20, 20);
    int exact = 0, total = 0;
    for (const double scale : {1.0, 1.5, 0.37, 2.06, 3.3333, 0.0001, 1000.0}) {
        for (int k = 0; k < 2000; ++k) {
            // Odd rounds take an arbitrary double, even ones a value rounded to thousandths.
            const double value = k % 2 ? arcsec(random) : std::round(arcsec(random) * 1000) / 1000;
            // Repeats the path of a sample: the pixels are narrowed to float, multiplied by the
            // scale in double and narrowed again. Each narrowing can move the last bit.
            const float back = float(double(float(pixelsFor(value, scale))) * scale);
            ASSERT_EQ(roundToThousandths(back), roundToThousandths(float(value))) << value << " at " << scale;
            // 1.2e-7 is about the relative step of single precision, so the way there and back may
            // cost four such steps at most.
            ASSERT_LE(std::fabs(double(back) - double(float(value))), 4 * std::fabs(double(float(value))) * 1.2e-7)
                << value << " at " << scale;
            exact += back == float(value);
            ++total;
        }
    }
    // Seven scales with 2000 values each make 14000 in total, of which more than 10500 must come
    // back bit for bit.
    EXPECT_GT(exact, total * 3 / 4); // most are exact
    EXPECT_EQ(pixelsFor(3.0, 1.5), 2.0);
    EXPECT_EQ(float(double(float(pixelsFor(1.234, 1.0))) * 1.0), 1.234f);
}

TEST(EkosSession, FramesWaitInOrderAndAreTakenOnce)
{
    Running r;
    // Multiples of 0.25 and 0.5 have exact binary forms, so the samples can be compared for
    // equality.
    for (int k = 1; k <= 3; ++k)
        r.session.axisDelta(delta(0.25 * k, -0.5 * k), r.now);
    EXPECT_EQ(r.drain(), (std::vector<Measurement>{{0.25, -0.5}, {0.5, -1}, {0.75, -1.5}}));
    EXPECT_EQ(r.session.poll(1).kind(), PollResult::Kind::NotReady);
    // Counts the frames that came, so it stays at 3 after they have been taken.
    EXPECT_EQ(r.session.counters().frames, 3);
}

TEST(EkosSession, ArcsecondsBecomePixelsAtTheSetting)
{
    Running r;
    r.session.axisDelta(delta(3, -1.5), r.now);
    EXPECT_EQ(r.drain(1.5), (std::vector<Measurement>{{2, -1}}));
    EXPECT_EQ(r.session.statusText(1.5), "RA/Dec arcseconds at 1.5 arcsec/pixel (Setup)");

    r.session.axisDelta(delta(3, -1.5), r.now);
    // A scale of 0 cannot turn arcseconds into pixels. The poll fails without taking the frame,
    // which the next drain then gives at scale 3 as 3 / 3 = 1 and -1.5 / 3 = -0.5.
    const PollResult refused = r.session.poll(0);
    EXPECT_EQ(refused.kind(), PollResult::Kind::Failed);
    EXPECT_EQ(refused.error(), "the arcsec/pixel setting is not a positive number");
    EXPECT_EQ(r.drain(3), (std::vector<Measurement>{{1, -0.5}})); // kept for a usable scale
}

TEST(EkosSession, FramesFromBeforeARecordingNeverEnterIt)
{
    Running r;
    r.session.axisDelta(delta(9, 9), r.now);
    r.session.axisDelta(delta(8, 8), r.now);
    // Empties the queue of the two frames that wait and counts them as stale; the frame after it
    // is the first of the recording.
    r.session.recordingStarted();
    r.session.axisDelta(delta(1, 1), r.now);
    EXPECT_EQ(r.drain(), (std::vector<Measurement>{{1, 1}}));
    EXPECT_EQ(r.session.counters().stale, 2);
}

TEST(EkosSession, MalformedSignalsAreCountedNeverRecorded)
{
    Running r;
    r.session.axisDelta(delta(std::nan(""), 1), r.now);
    r.session.axisDelta({BusValue::other("s"), BusValue::other("s")}, r.now);
    r.session.status(state(42), r.now);
    r.session.status({BusValue::other("s")}, r.now);
    r.session.axisDelta(delta(0.5, 0.5), r.now);
    EXPECT_EQ(r.drain(), (std::vector<Measurement>{{0.5, 0.5}}));
    // Two bad deltas and two bad states share one counter, and the good frame between them and the
    // check still comes through.
    EXPECT_EQ(r.session.counters().malformed, 4);
    EXPECT_EQ(r.session.statusText(1), "RA/Dec arcseconds at 1 arcsec/pixel (Setup); 4 malformed signals skipped");
    EXPECT_EQ(r.session.guiderState(r.now), GuiderState{}); // an unknown state changes nothing
}

TEST(EkosSession, TheStateInEkosOwnWords)
{
    Running r;
    EXPECT_EQ(r.session.guiderState(r.now), GuiderState{}); // not said yet
    const struct {
        int value;
        const char *what;
    } cases[] = {{13, "suspended"}, {9, "calibrating"}, {15, "dithering"}, {19, "settling"},
                 {5, "looping"},    {1, "aborted"},     {14, "star lost, reacquiring"}};
    for (const auto &c : cases) {
        r.session.status(state(c.value), r.now);
        // Asked 4 seconds after the state came. As `now` then moves on by 10, an age still counted
        // from the state before would give 14.
        EXPECT_EQ(r.session.guiderState(r.now + 4).what, c.what);
        EXPECT_EQ(r.session.guiderState(r.now + 4).ageSeconds, 4);
        r.now += 10;
    }
    r.session.status(state(12), r.now);
    EXPECT_EQ(r.session.guiderState(r.now), GuiderState{}); // guiding: measuring as usual

    // A state that goes on keeps its start.
    r.session.status(state(14), r.now);
    // The same state again 30 seconds later does not restart its age, which is 40 at the end and
    // not 10.
    r.session.status(state(14), r.now + 30);
    EXPECT_EQ(r.session.guiderState(r.now + 40).ageSeconds, 40);
}

TEST(EkosSession, KStarsComingAndGoing)
{
    EkosSession session;
    EXPECT_EQ(session.statusText(1), "KStars is not running");
    session.kstarsRunning(true, 0);
    EXPECT_EQ(session.statusText(1), "RA/Dec arcseconds at 1 arcsec/pixel (Setup)"); // not known yet
    session.guideModule(false, 0);
    EXPECT_EQ(session.statusText(1), "Ekos guide module not started");
    // A state signal proves that the module runs, so it overrides the earlier answer that it was
    // not started.
    session.status(state(12), 1); // the module came up and says so
    EXPECT_EQ(session.guideModuleStarted(), true);

    session.axisDelta(delta(0.25, 0.5), 2);
    session.status(state(13), 2);
    // KStars' exit clears the guider state but not the queue, so the frame received at 2 can still
    // be polled.
    session.kstarsRunning(false, 3); // KStars quits: what came still waits for its tick
    EXPECT_EQ(session.statusText(1), "KStars is not running");
    EXPECT_EQ(session.guiderState(5), GuiderState{});
    EXPECT_EQ(session.poll(1).measurement(), (Measurement{0.25, 0.5}));
    EXPECT_EQ(session.poll(1).kind(), PollResult::Kind::NotReady);

    session.kstarsRunning(true, 10); // a new KStars: its module is asked afresh
    // No value means not known yet, which differs from false, the answer that the module is not
    // started.
    EXPECT_EQ(session.guideModuleStarted(), std::nullopt);
}

TEST(EkosSession, TheQueueIsBounded)
{
    // With room for 3, frames 4 and 5 push out 1 and 2, so the oldest one left to poll is 3.
    EkosSession session(3);
    session.kstarsRunning(true, 0);
    for (int k = 1; k <= 5; ++k)
        session.axisDelta(delta(k, k), 0);
    EXPECT_EQ(session.waitingFrames(), 3u);
    EXPECT_EQ(session.counters().dropped, 2);
    EXPECT_EQ(session.poll(1).measurement(), (Measurement{3, 3}));
    EXPECT_NE(session.statusText(1).find("2 frames dropped (queue full)"), std::string::npos);
}
