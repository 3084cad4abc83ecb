/*
 * Drives a Phd2Session by hand, with bytes and times passed in, so no socket or clock is involved.
 * Received bytes are split into lines and classified; guide steps wait in a bounded queue until
 * poll hands them out one at a time, other events set the guider state, and replies fill in the
 * temperature and pixel scale. Both kinds of request draw on one id counter and wait for each
 * other, so the ids a test expects depend on what was asked before. connected() comes before any
 * bytes, and disconnected() clears what was known but not the steps still queued.
 */
#include "phd2_session.h"

#include "phd2_capture_lines.h"
#include "phd2_lines.h"

#include <gtest/gtest.h>

#include <utility>
#include <vector>

using namespace velmora;
namespace phd2 = velmora::test::phd2;

namespace {

// A session that is connected, caught up and polled once, with its first pixel scale request
// already answered. That uses up id 1 and leaves no request open, which is why the tests see their
// own first request go out at once with id 2.
struct SessionFixture {
    Phd2Session session;
    double now = 100;

    explicit SessionFixture(Phd2SessionOptions options = {}) : session(options)
    {
        session.connected();
        receive(phd2::catchUpWhileGuiding());
        EXPECT_FALSE(poll()); // the recording's first tick, before any step
        // PHD2's scale is asked first on a connection (request 1); it has none here.
        EXPECT_EQ(session.pixelScaleRequest(now), pixelScaleRequest(1));
        receive(phd2::pixelScaleReply(1, std::nullopt));
    }

    // Bytes arrive at the current time and don't move the clock; poll() does that, or a test sets
    // now itself.
    void receive(const std::string &bytes) { session.receive(bytes, now); }

    /// One tick's poll; the offsets when a step came.
    std::optional<std::pair<double, double>> poll()
    {
        // The clock moves before the poll, so polls in a row are 0.2 s apart. The session takes a
        // long gap between polls as a pause and discards old steps, so a test that wants one has
        // to add to now itself.
        now += 0.2;
        const PollResult polled = session.poll(now);
        // NotReady and Failed both come out as no value here. Tests that must tell them apart call
        // session.poll directly.
        if (polled.kind() != PollResult::Kind::Measured)
            return std::nullopt;
        return std::pair{polled.measurement().x, polled.measurement().y};
    }

    std::vector<std::pair<double, double>> pollAll()
    {
        std::vector<std::pair<double, double>> taken;
        while (const auto m = poll())
            taken.push_back(*m);
        return taken;
    }
};

using Offsets = std::vector<std::pair<double, double>>;

} // namespace

TEST(Phd2Session, EachGuideStepIsOneMeasurementInOrder)
{
    SessionFixture f;
    f.receive(phd2::guideStep(1, 0.1, -0.1) + phd2::guideStep(2, 0.2, -0.2) + phd2::guideStep(3, 0.3, -0.3));
    EXPECT_EQ(f.poll(), std::pair(0.1, -0.1));
    EXPECT_EQ(f.poll(), std::pair(0.2, -0.2));
    EXPECT_EQ(f.poll(), std::pair(0.3, -0.3));
    EXPECT_FALSE(f.poll());
    EXPECT_EQ(f.session.counters().guideSteps, 3);
}

TEST(Phd2Session, AStepIsHandedOutOnce)
{
    SessionFixture f;
    f.receive(phd2::guideStep(1, 0.5, 0.25));
    // Both polls use the same time, so the second finds nothing because the step was taken, not
    // because time went by.
    const PollResult first = f.session.poll(f.now);
    ASSERT_EQ(first.kind(), PollResult::Kind::Measured);
    EXPECT_EQ(first.measurement(), (Measurement{0.5, 0.25}));
    EXPECT_EQ(f.session.poll(f.now).kind(), PollResult::Kind::NotReady);
}

// The dither's dx of 3 and the settling distance of 4.2 must not turn up as measurements. The one
// guide step among these events does, although the session is between SettleBegin and SettleDone
// when it comes.
TEST(Phd2Session, OnlyGuideStepsMakeMeasurements)
{
    SessionFixture f;
    f.receive(phd2::event("StarLost", "\"Frame\":4,\"Status\":\"Star lost\",\"ErrorCode\":2")
                      + phd2::event("GuidingStopped") + phd2::event("Paused") + phd2::event("Resumed")
                      + phd2::event("GuidingDithered", "\"dx\":3,\"dy\":-3") + phd2::event("SettleBegin")
                      + phd2::event("Settling", "\"Distance\":4.2,\"Time\":1,\"SettleTime\":10,\"StarLocked\":true")
                      + phd2::guideStep(7, 2.5, -2.0) // during settling: a measurement like any other
                      + phd2::event("SettleDone", "\"Status\":0,\"TotalFrames\":5,\"DroppedFrames\":0")
                      + phd2::event("Alert", "\"Msg\":\"hello\",\"Type\":\"info\"")
                      + phd2::event("LoopingExposures", "\"Frame\":3"));
    EXPECT_EQ(f.pollAll(), (Offsets{{2.5, -2.0}}));
}

// A state lasts until the event that ends it. A lost star ends with the next guide step and keeps
// the frame where it began: 187, 189, 190 reports 187, but a step at 188 in between makes it 189.
// A pause covers a lost star until Resumed, and a lost star covers settling, which shows again
// once steps return. Settling itself goes on through guide steps until SettleDone, and a
// SettleDone after GuidingStopped doesn't hide that guiding has stopped.
TEST(Phd2Session, GuiderStateFollowsTheRealEvents)
{
    namespace cap = velmora::test::phd2capture;
    const auto lines = [](std::initializer_list<const char *> events) {
        std::string bytes;
        for (const char *event : events)
            bytes += cap::line(event);
        return bytes;
    };
    const std::pair<std::string, std::string> cases[] = {
        {lines({cap::StarLost187}), "star lost at frame 187"},
        {lines({cap::StarLost187, cap::StarLost189, cap::StarLost190}), "star lost at frame 187"}, // where it began
        {lines({cap::StarLost187, cap::GuideStep188}), ""},
        {lines({cap::StarLost187, cap::GuideStep188, cap::StarLost189}), "star lost at frame 189"},
        {lines({cap::GuidingStopped}), "guiding stopped"},
        {lines({cap::Paused}), "guiding paused"},
        {lines({cap::Paused, cap::Resumed}), ""},
        {lines({cap::Paused, cap::StarLost187}), "guiding paused"}, // it still exposes, and is still paused
        {lines({cap::Paused, cap::StarLost187, cap::Resumed, cap::StarLost189}), "star lost at frame 189"},
        {lines({cap::StarLost187, cap::Paused}), "guiding paused"},
        {lines({cap::StartCalibration, cap::Calibrating}), "calibrating"},
        {lines({cap::Calibrating}), "calibrating"}, // connected in the middle of a calibration
        {lines({cap::StartGuiding, cap::SettleBegin}), "settling"},
        {lines({cap::StartGuiding, cap::SettleBegin, cap::Settling, cap::GuideStep}), "settling"},
        {lines({cap::SettleBegin, cap::StarLost187}), "star lost at frame 187"},
        {lines({cap::SettleBegin, cap::StarLost187, cap::GuideStep188}), "settling"},
        {lines({cap::SettleBegin, cap::SettleDoneTimedOut}), ""},
        {lines({cap::SettleBegin, cap::GuidingStopped, cap::SettleDoneOk}), "guiding stopped"},
        {lines({cap::StartGuiding, cap::Alert}), ""}, // an advisory is no state
        {lines({cap::Looping}), "looping exposures, not guiding"},
        {lines({cap::Looping, cap::LockPositionLost}), "lock position lost, not guiding"},
        {lines({cap::AppStateStopped}), "not guiding"},
        {phd2::event("AppState", "\"State\":\"LostLock\""), "star lost"},
        {phd2::event("GuidingDithered", "\"dx\":3,\"dy\":-3") + phd2::event("SettleBegin"), "settling after a dither"},
    };
    for (const auto &[bytes, state] : cases) {
        // Each row gets a session of its own, so a state left by one row can't carry over into the
        // next.
        SessionFixture f;
        f.receive(bytes);
        const GuiderState s = f.session.guiderState(f.now);
        // The expected text is what and detail put together, so a row fails if either part is
        // wrong.
        EXPECT_EQ(s.what + s.detail, state) << bytes;
    }
}

// Alerts of type info or question give no warning, while an error does, with the spaces around its
// text trimmed. A warning stays beside the state, as with the camera error that is still there
// after GuidingStopped, and is gone once guiding starts or another guide step comes.
TEST(Phd2Session, PhdsWarningsGoWithAStateUntilItGuidesAgain)
{
    namespace cap = velmora::test::phd2capture;
    const std::string advisory =
        "Advisory: Calibration completed but few guide steps were used, so accuracy is questionable";
    const std::string cameraError = phd2::event("Alert", "\"Msg\":\" Camera disconnected \",\"Type\":\"error\"");
    const struct {
        std::string bytes;
        std::string state, warning;
    } cases[] = {
        {cap::line(cap::Calibrating) + cap::line(cap::Alert), "calibrating", advisory},
        {cap::line(cap::Calibrating) + cap::line(cap::Alert) + cap::line(cap::StartGuiding) + cap::line(cap::SettleBegin),
         "settling", ""},
        {cap::line(cap::GuideStep) + cap::line(cap::Alert) + cap::line(cap::GuideStep), "", ""},
        {cap::line(cap::GuideStep) + cameraError + cap::line(cap::GuidingStopped), "guiding stopped",
         "Camera disconnected"},
        {cap::line(cap::GuidingStopped) + phd2::event("Alert", "\"Msg\":\"Hello\",\"Type\":\"info\""),
         "guiding stopped", ""},
        {cap::line(cap::GuidingStopped) + phd2::event("Alert", "\"Msg\":\"Recalibrate?\",\"Type\":\"question\""),
         "guiding stopped", ""},
    };
    for (const auto &c : cases) {
        SessionFixture f;
        f.receive(c.bytes);
        const GuiderState s = f.session.guiderState(f.now);
        EXPECT_EQ(s.what, c.state) << c.bytes;
        EXPECT_EQ(s.warning, c.warning) << c.bytes;
    }
}

// The age counts from the event that began the state. The second StarLost at 201.2 belongs to the
// same loss, so at 250 the age is 250 - 200 = 50 and not 48.8. A different state starts again from
// its own time: 261 - 260 = 1. A disconnect puts everything back to a default GuiderState.
TEST(Phd2Session, AStateKnowsSinceWhen)
{
    namespace cap = velmora::test::phd2capture;
    SessionFixture f;
    f.now = 200;
    f.receive(cap::line(cap::StarLost187));
    f.now = 201.2;
    f.receive(cap::line(cap::StarLost189)); // the same lost star
    EXPECT_DOUBLE_EQ(f.session.guiderState(250).ageSeconds, 50);
    f.now = 260;
    f.receive(cap::line(cap::GuidingStopped));
    EXPECT_DOUBLE_EQ(f.session.guiderState(261).ageSeconds, 1);
    f.session.disconnected("gone");
    EXPECT_EQ(f.session.guiderState(262), GuiderState{});
}

// One bad line must not cost the good ones around it. The cut-off step runs into step 2 and makes
// one unreadable line, yet step 2 is recovered from its end while the offsets of 9 are lost.
TEST(Phd2Session, BadLinesAreSkippedAndCounted)
{
    SessionFixture f;
    const std::string step = phd2::guideStep(2, 0.2, 0.3);
    const std::string cutOff = phd2::guideStep(1, 9, 9).substr(0, 120); // no line end: runs into the next
    f.receive("garbage\r\n" + cutOff + step + phd2::event("BrandNewEvent") + "{\"Event\":\"GuideStep\"}\r\n"
                      + std::string(100 * 1024, 'z') + "\r\n" + phd2::guideStep(3, 0.4, 0.5));
    EXPECT_EQ(f.pollAll(), (Offsets{{0.2, 0.3}, {0.4, 0.5}}));
    const Phd2Counters &c = f.session.counters();
    EXPECT_EQ(c.unreadable, 3); // garbage, the cut-off line, the step without offsets
    // The step without offsets is counted here as well as in unreadable. The oversized line and
    // the unknown event each have a counter of their own and are not part of the three.
    EXPECT_EQ(c.stepsWithoutOffsets, 1);
    EXPECT_EQ(c.oversized, 1);
    EXPECT_EQ(c.unknownEvents, 1);
    EXPECT_EQ(c.guideSteps, 2);
}

// Six steps go into a queue of four without a poll in between, so 1 and 2 make way for 5 and 6.
// The drops are counted as the steps arrive, before anything is polled.
TEST(Phd2Session, FullQueueDropsTheOldestAndCountsThem)
{
    Phd2SessionOptions options;
    options.queueBound = 4;
    SessionFixture f(options);
    for (int k = 1; k <= 6; ++k)
        f.receive(phd2::guideStep(k, k, -k));
    EXPECT_EQ(f.session.counters().dropped, 2);
    EXPECT_EQ(f.pollAll(), (Offsets{{3, -3}, {4, -4}, {5, -5}, {6, -6}}));
}

// The end of a connection doesn't empty the queue: the two whole steps come out first, and the
// failure with its reason shows only when none are left. Reporting it earlier would lose
// measurements PHD2 had already sent.
TEST(Phd2Session, StepsWaitingWhenTheConnectionEndsAreStillDelivered)
{
    SessionFixture f;
    f.receive(phd2::guideStep(1, 0.1, 0.1) + phd2::guideStep(2, 0.2, 0.2) + "{\"Event\":\"Gui");
    f.session.disconnected("PHD2 at 127.0.0.1:4400: connection lost, reconnecting");
    EXPECT_EQ(f.poll(), std::pair(0.1, 0.1));
    EXPECT_EQ(f.poll(), std::pair(0.2, 0.2));
    const PollResult r = f.session.poll(f.now);
    EXPECT_EQ(r.kind(), PollResult::Kind::Failed);
    EXPECT_EQ(r.error(), "PHD2 at 127.0.0.1:4400: connection lost, reconnecting");
    EXPECT_EQ(f.session.counters().unreadable, 1); // the half line the connection took with it

    f.session.connected();
    f.receive(phd2::guideStep(1, 0.3, 0.3)); // the next connection's half line is not glued on
    EXPECT_EQ(f.poll(), std::pair(0.3, 0.3));
}

// Steps that pile up while nobody polls are too old to use, except the last. Here 4 + 30 = 34
// wait, the newest is delivered and 33 count as stale. None count as dropped, although far more
// than the bound of 4 arrived, because an overflow means that a running recording couldn't keep
// up.
TEST(Phd2Session, StepsFromAPauseInPollingAreStaleButTheNewest)
{
    Phd2SessionOptions options;
    options.queueBound = 4; // what waits while nobody polls is no queue overflow
    SessionFixture f(options);
    // Negative offsets mark the steps from before the pause, so one that slipped through would be
    // easy to tell from the later ones.
    for (int k = 1; k <= 4; ++k) // a full queue as the recording ends
        f.receive(phd2::guideStep(k, -k, 0));
    f.now += 60; // no recording for a minute
    for (int k = 1; k <= 30; ++k)
        f.receive(phd2::guideStep(k, k, 0));
    EXPECT_EQ(f.pollAll(), (Offsets{{30, 0}}));
    EXPECT_EQ(f.session.counters().stale, 33);
    EXPECT_EQ(f.session.counters().dropped, 0);
}

// An answer counts only if its id is exactly that of the open request. The replies with other ids
// all say 30 degrees, so taking any of them would show up as a temperature before the real answer
// of -12.3 arrives.
TEST(Phd2Session, TemperatureOneRequestAtATime)
{
    SessionFixture f;
    EXPECT_FALSE(f.session.temperature()); // nothing known yet

    const auto first = f.session.temperatureRequest(f.now);
    ASSERT_TRUE(first);
    EXPECT_EQ(*first, ccdTemperatureRequest(2));
    EXPECT_FALSE(f.session.temperatureRequest(f.now + 5)); // still unanswered

    f.receive(phd2::temperatureReply(99, 30.0)); // not our request
    for (const char *id : {"2.5", "2e300", "-2", "\"2\""}) // nor is an id that only casts to 2
        f.receive(std::string(R"({"jsonrpc":"2.0","result":{"temperature":30},"id":)") + id + "}\r\n");
    EXPECT_FALSE(f.session.temperature());
    f.receive(phd2::guideStep(1, 0, 0) + phd2::temperatureReply(2, -12.3));
    EXPECT_EQ(f.session.temperature(), -12.3);

    // The clock hasn't moved since the first request, so these are 9 and 10 seconds after it: the
    // next one is due at 10, not before.
    EXPECT_FALSE(f.session.temperatureRequest(f.now + 9)); // asked now and then, not every tick
    const auto second = f.session.temperatureRequest(f.now + 10);
    ASSERT_TRUE(second);
    // The error answers request 3 and must remove the earlier -12.3 as well, or an old reading
    // would look current.
    f.receive(phd2::errorReply(3, "failed to get sensor temperature"));
    EXPECT_FALSE(f.session.temperature()); // shown blank, not 0
    EXPECT_EQ(f.session.temperatureProblem(), "PHD2: failed to get sensor temperature");
}

// An unanswered request blocks the next for 15 seconds, longer than the 10 between answered ones.
// Without this limit a single lost reply would stop all further requests on that connection.
TEST(Phd2Session, ALostTemperatureRequestIsAskedAgain)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.temperatureRequest(f.now));
    EXPECT_FALSE(f.session.temperatureRequest(f.now + 14));
    EXPECT_TRUE(f.session.temperatureRequest(f.now + 15));
}

// The old reading goes with the connection, and no request is made while there is none, however
// long ago the last was. Ids carry on over the reconnect (1 and 2 before it, 3 and 4 after), so an
// answer can't be matched to a request of the earlier connection.
TEST(Phd2Session, NoTemperatureWhileDisconnected)
{
    SessionFixture f;
    ASSERT_TRUE(f.session.temperatureRequest(f.now));
    f.receive(phd2::temperatureReply(2, 5.0));
    f.session.disconnected("gone");
    EXPECT_FALSE(f.session.temperature());
    EXPECT_FALSE(f.session.temperatureRequest(f.now + 60));
    f.session.connected();
    // On a new connection the scale goes first, then the temperature is asked at once.
    EXPECT_EQ(f.session.temperatureRequest(f.now + 60), pixelScaleRequest(3));
    f.receive(phd2::pixelScaleReply(3, 1.5));
    EXPECT_EQ(f.session.temperatureRequest(f.now + 60), ccdTemperatureRequest(4));
}

TEST(Phd2Session, PixelScaleAskedOnEachConnectionAndWhenCalibrationOrProfileChanges)
{
    SessionFixture f;
    EXPECT_FALSE(f.session.pixelScale()); // PHD2 answered null: no focal length
    EXPECT_FALSE(f.session.pixelScaleRequest(f.now)); // asked once, not at every look
    // The id the next request should carry. It moves on only when a request was really made, so
    // one request too many or too few puts every later comparison out.
    long long id = 2;
    // What PHD2 says when the scale may have changed, and what it says otherwise.
    const std::pair<std::string, bool> events[] = {
        {phd2::event("CalibrationComplete", "\"Mount\":\"On Camera\""), true},
        {phd2::event("CalibrationDataFlipped", "\"Mount\":\"On Camera\""), true},
        {phd2::event("ConfigurationChange"), true},
        {phd2::guideStep(5, 0.1, 0.2), false},
        {phd2::event("GuideParamChange", "\"Name\":\"x\",\"Value\":1"), false},
        {phd2::event("StartGuiding"), false},
    };
    for (const auto &[line, asks] : events) {
        f.receive(line);
        const auto request = f.session.pixelScaleRequest(f.now);
        EXPECT_EQ(request.has_value(), asks) << line;
        if (request) {
            EXPECT_EQ(*request, pixelScaleRequest(id)) << line;
            f.receive(phd2::pixelScaleReply(id++, 1.25));
            EXPECT_EQ(f.session.pixelScale(), 1.25) << line;
        }
    }
    // Lost with the connection, asked again on the next one.
    f.session.disconnected("gone");
    EXPECT_FALSE(f.session.pixelScale());
    EXPECT_FALSE(f.session.pixelScaleRequest(f.now));
    f.session.connected();
    // The scale is asked for before the catch-up arrives. While that request is open, a
    // calibration in the catch-up must not lead to a second one, as the last check here confirms.
    EXPECT_EQ(f.session.pixelScaleRequest(f.now), pixelScaleRequest(id));
    // The catch-up's calibration comes before PHD2 answers: that answer has the scale after it.
    f.receive(phd2::catchUpWhileGuiding());
    f.receive(phd2::pixelScaleReply(id, 2.06));
    EXPECT_EQ(f.session.pixelScale(), 2.06);
    EXPECT_FALSE(f.session.pixelScaleRequest(f.now));
}

// Each answer follows a known scale of 1.5. The fixture starts without a scale, so the final check
// would prove nothing if there weren't first a value to remove.
TEST(Phd2Session, PixelScaleAnswersThatGiveNoScale)
{
    // null (no focal length), an error, a scale no camera can have, a result that is no number.
    const std::string answers[] = {
        phd2::pixelScaleReply(2, std::nullopt),
        phd2::errorReply(2, "Method not found"),
        phd2::pixelScaleReply(2, 0),
        phd2::pixelScaleReply(2, -1.5),
        R"({"jsonrpc":"2.0","result":"1.5","id":2})" "\r\n",
    };
    for (const std::string &answer : answers) {
        SessionFixture f;
        f.receive(phd2::event("ConfigurationChange"));
        ASSERT_TRUE(f.session.pixelScaleRequest(f.now));
        f.receive(phd2::pixelScaleReply(2, 1.5));
        ASSERT_EQ(f.session.pixelScale(), 1.5);
        f.receive(phd2::event("ConfigurationChange"));
        ASSERT_EQ(f.session.pixelScaleRequest(f.now), pixelScaleRequest(3));
        // The answers are written with id 2, but the request they reply to is number 3. The search
        // runs from the back to find the reply's own id, and 6 is the length of "id":2 with its
        // quotes.
        std::string renumbered = answer;
        renumbered.replace(renumbered.rfind("\"id\":2"), 6, "\"id\":3");
        f.receive(renumbered);
        EXPECT_FALSE(f.session.pixelScale()) << answer;
    }
}

// A wanted scale is remembered while another request is open, and again when its own request gets
// no answer. Request 3 goes out at +1, so +15 is only 14 seconds later and too early, while +16
// makes 15 and brings request 4. From then on only an answer to 4 counts, and the 9.0 sent for
// request 3 is ignored.
TEST(Phd2Session, PixelScaleWaitsForTheRequestBeforeItAndIsAskedAgainWhenLost)
{
    SessionFixture f;
    ASSERT_EQ(f.session.temperatureRequest(f.now), ccdTemperatureRequest(2));
    f.receive(phd2::event("ConfigurationChange"));
    EXPECT_FALSE(f.session.pixelScaleRequest(f.now + 1)); // one request at a time
    f.receive(phd2::temperatureReply(2, -5.0));
    EXPECT_EQ(f.session.pixelScaleRequest(f.now + 1), pixelScaleRequest(3));
    // No answer within the timeout: the scale is still wanted.
    EXPECT_FALSE(f.session.pixelScaleRequest(f.now + 15));
    EXPECT_EQ(f.session.pixelScaleRequest(f.now + 16), pixelScaleRequest(4));
    f.receive(phd2::pixelScaleReply(3, 9.0)); // the lost one's late answer is not taken
    EXPECT_FALSE(f.session.pixelScale());
    f.receive(phd2::pixelScaleReply(4, 1.75));
    EXPECT_EQ(f.session.pixelScale(), 1.75);
}
