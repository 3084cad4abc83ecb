/*
 * Checks how one line of text from PHD2 becomes a Phd2Message. classifyPhd2Line picks the kind
 * (guide step, known event, unknown event, reply or malformed), and the kind decides which other
 * fields the tests look at. Two helpers are covered beside it: trailingPhd2Message recovers a
 * message glued to the end of a broken line, and ccdTemperatureRequest writes the request whose
 * answer comes back as a reply. The tests share nothing but one constant guide step.
 */
#include "phd2_message.h"

#include <gtest/gtest.h>

using namespace velmora;
using Kind = Phd2Message::Kind;

namespace {
// The adjacent literals join into one line without a line end. The camera offsets (-0.220, -0.013)
// and the raw distances (0.216, 0.039) all differ, so a test that reads the wrong pair fails.
const std::string RealGuideStep =
    R"({"Event":"GuideStep","Timestamp":1797304022.212,"Host":"vm","Inst":1,"Frame":21,"Time":23.134,)"
    R"("Mount":"On Camera","dx":-0.220,"dy":-0.013,"RADistanceRaw":0.216,"DECDistanceRaw":0.039,)"
    R"("RADistanceGuide":0.136,"DECDistanceGuide":0.000,"RADuration":10,"RADirection":"West",)"
    R"("StarMass":578978,"SNR":81.35,"HFD":2.24,"AvgDist":0.37,"ErrorCode":1})";
} // namespace

TEST(Phd2Message, GuideStepCarriesItsOffsets)
{
    const Phd2Message m = classifyPhd2Line(RealGuideStep);
    EXPECT_EQ(m.kind, Kind::GuideStep);
    EXPECT_DOUBLE_EQ(m.dx, -0.220);
    EXPECT_DOUBLE_EQ(m.dy, -0.013);
}

// With GuideAxes::RaDec, dx holds the RA distance and dy the Dec distance; the fields keep their
// names. Both distances must be there as finite numbers: a missing one, a quoted "0.5" or 1e999,
// which is beyond the range of a double, makes the whole line malformed instead of leaving a zero
// offset.
TEST(Phd2Message, AlongRaAndDecAGuideStepCarriesItsRawDistances)
{
    const Phd2Message real = classifyPhd2Line(RealGuideStep, GuideAxes::RaDec);
    EXPECT_EQ(real.kind, Kind::GuideStep);
    EXPECT_DOUBLE_EQ(real.dx, 0.216);
    EXPECT_DOUBLE_EQ(real.dy, 0.039);

    const struct {
        std::string line;
        Kind kind;
        double ra, dec;
    } cases[] = {
        // Some of PHD2's documentation spells the Dec distance DecDistanceRaw.
        {R"({"Event":"GuideStep","dx":1,"dy":2,"RADistanceRaw":-0.5,"DecDistanceRaw":0.25})", Kind::GuideStep, -0.5, 0.25},
        // dx and dy are not needed along RA and Dec, nor the other way round.
        {R"({"Event":"GuideStep","RADistanceRaw":0.5,"DECDistanceRaw":0.75})", Kind::GuideStep, 0.5, 0.75},
        {R"({"Event":"GuideStep","dx":1,"dy":2})", Kind::Malformed, 0, 0},
        {R"({"Event":"GuideStep","dx":1,"dy":2,"RADistanceRaw":0.5})", Kind::Malformed, 0, 0},
        {R"({"Event":"GuideStep","RADistanceRaw":"0.5","DECDistanceRaw":0.1})", Kind::Malformed, 0, 0},
        {R"({"Event":"GuideStep","RADistanceRaw":0.5,"DECDistanceRaw":1e999})", Kind::Malformed, 0, 0},
    };
    for (const auto &c : cases) {
        const Phd2Message m = classifyPhd2Line(c.line, GuideAxes::RaDec);
        EXPECT_EQ(m.kind, c.kind) << c.line;
        // The zeros in the malformed rows just fill the table and are not compared, so nothing
        // here says what dx and dy hold after a failure.
        if (c.kind == Kind::GuideStep) {
            EXPECT_DOUBLE_EQ(m.dx, c.ra) << c.line;
            EXPECT_DOUBLE_EQ(m.dy, c.dec) << c.line;
        }
    }
    EXPECT_EQ(classifyPhd2Line(R"({"Event":"GuideStep","RADistanceRaw":0.5,"DECDistanceRaw":0.75})").kind,
              Kind::Malformed); // the camera's axes need dx and dy
}

// A name the classifier doesn't know gives UnknownEvent and keeps the name, while text that can't
// be used gives Malformed. GuidingDithered has dx and dy of its own but must stay a plain Event,
// or a dither of 3.0 would pass for a guiding error.
TEST(Phd2Message, Classification)
{
    struct Case {
        std::string line;
        Kind kind;
        std::string event;
    };
    const Case cases[] = {
        {R"({"Event":"StarLost","Frame":5,"Status":"Star lost - low SNR","ErrorCode":2})", Kind::Event, "StarLost"},
        {R"({"Event":"Settling","Distance":2.1,"Time":3,"SettleTime":10,"StarLocked":true})", Kind::Event, "Settling"},
        {R"({"Event":"Version","PHDVersion":"2.6.13","PHDSubver":"","MsgVersion":1})", Kind::Event, "Version"},
        {R"({"Event":"GuidingDithered","dx":3.0,"dy":-2.5})", Kind::Event, "GuidingDithered"},
        {R"({"Event":"SomethingNew","Value":1})", Kind::UnknownEvent, "SomethingNew"},
        {R"({"Event":"GuideStep","dx":0.5})", Kind::Malformed, ""},            // no dy
        {R"({"Event":"GuideStep","dx":"0.5","dy":0.1})", Kind::Malformed, ""}, // dx not a number
        {R"({"Event":"GuideStep","dx":1e999,"dy":0.1})", Kind::Malformed, ""}, // not finite
        {R"({"Event":"GuideStep","Frame":21,"dx":-0.2)", Kind::Malformed, ""}, // cut off
        {"not json at all", Kind::Malformed, ""},
        {"[1,2,3]", Kind::Malformed, ""},
        {"{}", Kind::Malformed, ""},
        {"", Kind::Malformed, ""},
    };
    for (const Case &c : cases) {
        const Phd2Message m = classifyPhd2Line(c.line);
        EXPECT_EQ(m.kind, c.kind) << c.line;
        if (c.kind != Kind::Malformed) {
            EXPECT_EQ(m.event, c.event) << c.line;
        }
    }
}

TEST(Phd2Message, AppStateCarriesTheState)
{
    const Phd2Message m = classifyPhd2Line(R"({"Event":"AppState","State":"LostLock"})");
    EXPECT_EQ(m.kind, Kind::Event);
    EXPECT_EQ(m.appState, "LostLock");
}

// A reply is told apart by its kind whether it succeeded or failed, and its id lets the caller
// match it to a request. The temperature is optional: an error or a null result leaves it empty,
// so neither can be taken for 0 degrees.
TEST(Phd2Message, Replies)
{
    const Phd2Message ok = classifyPhd2Line(R"({"jsonrpc":"2.0","result":{"temperature":-10.5},"id":3})");
    EXPECT_EQ(ok.kind, Kind::Reply);
    EXPECT_EQ(ok.replyId, 3);
    EXPECT_FALSE(ok.replyFailed);
    EXPECT_EQ(ok.temperature, -10.5);

    const Phd2Message failed = classifyPhd2Line(
        R"({"jsonrpc":"2.0","error":{"code":1,"message":"camera not connected"},"id":4})");
    EXPECT_EQ(failed.kind, Kind::Reply);
    EXPECT_EQ(failed.replyId, 4);
    EXPECT_TRUE(failed.replyFailed);
    EXPECT_EQ(failed.replyError, "camera not connected");
    EXPECT_FALSE(failed.temperature);

    const Phd2Message noTemperature = classifyPhd2Line(R"({"jsonrpc":"2.0","result":null,"id":5})");
    EXPECT_EQ(noTemperature.kind, Kind::Reply);
    EXPECT_FALSE(noTemperature.temperature);
}

// Ids are whole numbers from 0 to 2^53 = 9007199254740992, both ends included, and -1 stands for
// none. 9007199254740993.5 is the subtle case: doubles of that size are 2 apart, so it rounds to
// the whole number 9007199254740994, and a check for a fraction alone would let it pass. 3.0 is
// whole and counts as 3.
TEST(Phd2Message, AReplyIdThatCannotBeOurRequestIsNone)
{
    for (const char *id : {"1e300", "-1e300", "-3", "1.5", "9007199254740993.5", "\"3\"", "null",
                           "true", "[3]", "{}"}) {
        const Phd2Message m =
            classifyPhd2Line(std::string(R"({"jsonrpc":"2.0","result":{"temperature":1},"id":)") + id + "}");
        EXPECT_EQ(m.kind, Kind::Reply) << id;
        EXPECT_EQ(m.replyId, -1) << id;
    }
    EXPECT_EQ(classifyPhd2Line(R"({"jsonrpc":"2.0","result":0,"id":0})").replyId, 0);
    EXPECT_EQ(classifyPhd2Line(R"({"jsonrpc":"2.0","result":0,"id":3.0})").replyId, 3);
    EXPECT_EQ(classifyPhd2Line(R"({"jsonrpc":"2.0","result":0,"id":9007199254740992})").replyId,
              9007199254740992LL);
}

// A line cut off without its line end runs into the next message. The helper has to return the
// outer object of that message: the reply holds a nested {"temperature":1}, which is complete JSON
// too but not the message. An empty result means nothing was found behind the start of the line.
TEST(Phd2Message, TheWholeMessageAfterACutOffLine)
{
    const std::string cut = R"({"Event":"GuideStep","Frame":20,"dx":0.1)";
    EXPECT_EQ(trailingPhd2Message(cut + RealGuideStep), RealGuideStep);
    const std::string reply = R"({"jsonrpc":"2.0","result":{"temperature":1},"id":2})";
    EXPECT_EQ(trailingPhd2Message(cut + reply), reply);
    EXPECT_TRUE(trailingPhd2Message(RealGuideStep).empty()); // a message at the start is the line itself
    EXPECT_TRUE(trailingPhd2Message("garbage").empty());
}

// The text is compared whole, since PHD2 reads requests line by line: the closing \r\n is part of
// the request.
TEST(Phd2Message, TemperatureRequestIsOneShortLine)
{
    EXPECT_EQ(ccdTemperatureRequest(7), "{\"method\":\"get_ccd_temperature\",\"id\":7}\r\n");
}
