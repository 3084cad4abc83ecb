/*
 * Checks the JSON that LiveFeed gives a page against what the program's windows show. A
 * TrackingEngine runs on a scripted link and a hand-moved clock, and its effects go through one
 * ViewFanOut to a recording view and to the feed. The tests then compare the feed's answers with
 * the recorded texts, the effect log and the engine's sample table. PageCopy plays the browser's
 * part: it takes answers in and supplies the recording id and sample count for the next question.
 */
#include "live_feed.h"

#include "fakes.h"
#include "page_copy.h"
#include "tracking_engine.h"
#include "view_fan_out.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <string>

namespace velmora {
namespace {

using test::EffectLog;
using test::PageCopy;
using test::ManualClock;
using test::RecordingSound;
using test::RecordingView;
using test::ScriptedLink;

// The readouts test walks this list and expects exactly one key more than its length, so a box
// added to the feed must be added here too.
constexpr Box AllBoxes[] = {Box::XError,  Box::YError,  Box::Temperature,  Box::XPeakPlus,  Box::XPeakMinus,  Box::XStepPlus,
                            Box::XStepMinus, Box::XPeakToPeak, Box::XRms,   Box::YPeakPlus, Box::YPeakMinus, Box::YStepPlus,
                            Box::YStepMinus, Box::YPeakToPeak, Box::YRms,   Box::RmsAlert, Box::StepAlert};

/// An engine whose effects go to a recording view (standing for the windows) and to the feed.
struct FeedRig {
    // Members are built in this order, and later ones are given earlier ones: sound and windows
    // take the log, views takes windows, and engine takes the link, clock, sound and views.
    // Reordering them would hand out objects not yet built.
    EffectLog log;
    ScriptedLink link;
    ManualClock clock;
    RecordingSound sound{log};
    RecordingView windows{log};
    ViewFanOut views{windows};
    bool recording = false;
    std::string guiderState, alarm;
    GuideAxes axes = GuideAxes::Camera;
    // The lambdas capture this and read the fields at call time, so a test changes what the feed
    // reports by assigning a field. It also ties the feed to this rig's address, so a copied or
    // moved rig would still read the old one.
    LiveFeed feed{LiveSource{[this] { return recording; }, [] { return std::string("Guider: scripted"); },
                             [](Graph g, std::optional<double> rms) {
                                 PageGraph page;
                                 page.caption = std::string(g == Graph::X ? "X" : "Y") + (rms ? " rms" : "");
                                 return page;
                             },
                             [this] { return guiderState; }, [this] { return alarm; }, [this] { return axes; }},
                  "run"};
    TrackingEngine engine{link, clock, sound, views, "ae35.wav", "sorry.wav"};

    FeedRig()
    {
        // Added before the engine's first calls, so that the effects of opening the link and
        // initialising can reach the feed as well.
        views.add(feed);
        engine.openLink();
        engine.startUpInitialise();
    }

    void startRecording()
    {
        // The engine starts first and the flag follows, with no answer asked for in between.
        engine.startRecording();
        recording = true;
    }

    /// One measurement per tick, `seconds` apart.
    void record(int samples, float seconds = 0.2f)
    {
        // X climbs from -0.15 to at most 0.21 in a cycle of 37, and Y falls from 0.2 to at least
        // -0.086 in a cycle of 23. The unequal cycles keep X and Y from repeating together. Each
        // call starts again at k = 0.
        for (int k = 0; k < samples; ++k) {
            link.add(0.01 * (k % 37) - 0.15, 0.2 - 0.013 * (k % 23));
            clock.now += seconds;
            engine.tick();
        }
    }

    QJsonObject answer(const std::string &recordingId, long after)
    {
        // Parses strictly, so every test that asks through here also checks that the answer is
        // valid JSON.
        const std::string json = feed.answer(recordingId, after);
        QJsonParseError error;
        const QJsonDocument doc = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error);
        EXPECT_EQ(error.error, QJsonParseError::NoError) << json.substr(0, 200);
        return doc.object();
    }
};

/// A page's copy after following the feed until it holds every sample.
PageCopy follow(FeedRig &rig, PageCopy page)
{
    // Each round asks from the number of samples already held. The limit of 100 rounds turns a
    // feed that never completes into a failed comparison instead of a hang.
    for (int guard = 0; guard < 100; ++guard)
        if (page.take(rig.answer(page.recordingId.toStdString(), page.samples.size())))
            break;
    return page;
}

// The axes are switched between answers of one feed, so the labels must be worked out for each
// answer and not fixed at construction.
TEST(LiveFeed, NamesTheAxesForThePagesLabels)
{
    FeedRig rig;
    const struct {
        GuideAxes axes;
        const char *x, *y, *xError, *yError;
    } cases[] = {
        {GuideAxes::Camera, "X", "Y", "X Guider Error", "Y Guider Error"}, // the page's own words
        {GuideAxes::RaDec, "RA", "Dec", "RA Guider Error", "Dec Guider Error"},
    };
    for (const auto &c : cases) {
        rig.axes = c.axes;
        const QJsonObject axes = rig.answer("", 0)["axes"].toObject();
        EXPECT_EQ(axes.size(), 4);
        EXPECT_EQ(axes["x"].toString(), c.x);
        EXPECT_EQ(axes["y"].toString(), c.y);
        EXPECT_EQ(axes["x_error"].toString(), c.xError);
        EXPECT_EQ(axes["y_error"].toString(), c.yError);
    }
}

// Compares one full answer with two independent records of the same 40 samples: the texts the
// windows were given and the engine's table.
TEST(LiveFeed, ShowsTheWindowsReadoutsAndTheTablesSamples)
{
    FeedRig rig;
    rig.startRecording();
    rig.engine.editSettings().abort_enable_mode = 1;
    rig.engine.editSettings().abort_delay = 0;
    rig.engine.editSettings().x_abort = 0.05; // an rms alert, so a status shows a warning
    rig.record(40);

    const QJsonObject a = rig.answer("", 0);
    const QJsonObject readouts = a["readouts"].toObject();
    // Every box of the window, and both axes' rms together.
    ASSERT_EQ(readouts.size(), int(std::size(AllBoxes)) + 1);
    for (const Box box : AllBoxes)
        EXPECT_EQ(readouts[QString::fromUtf8(LiveFeed::key(box).data())].toString().toStdString(), rig.windows.text[box])
            << LiveFeed::key(box);
    // Starts from the windows' rounded texts, so the combined value can differ slightly in its
    // last digit; hence the 0.0002 tolerance.
    const double xRms = std::stod(rig.windows.text[Box::XRms]), yRms = std::stod(rig.windows.text[Box::YRms]);
    ASSERT_GT(xRms, 0);
    ASSERT_GT(yRms, 0);
    EXPECT_NEAR(std::stod(readouts["total_rms"].toString().toStdString()), std::hypot(xRms, yRms), 0.0002);
    EXPECT_EQ(readouts["rms_alert"].toString(), "rms X Error");
    EXPECT_TRUE(a["recording"].toBool());
    EXPECT_EQ(a["link"].toString(), "Guider: scripted");
    EXPECT_EQ(a["graphs"]["x"]["caption"].toString(), "X rms");

    const QJsonArray samples = a["samples"].toArray();
    ASSERT_EQ(a["count"].toInt(), 40);
    ASSERT_EQ(samples.size(), 40);
    // Table rows count from 1 and the JSON array from 0.
    for (int row = 1; row <= 40; ++row) {
        const QJsonArray s = samples[row - 1].toArray();
        EXPECT_NEAR(s[0].toDouble(), rig.engine.sampleTable().at(row, SampleTable::XError), 0.0005);
        EXPECT_NEAR(s[1].toDouble(), rig.engine.sampleTable().at(row, SampleTable::YError), 0.0005);
        const Rgb c = sequenceColour(int(rig.engine.sampleTable().at(row, SampleTable::Sequence)));
        // The colour is packed into one integer: red 255, green 128, blue 0 gives 0xFF8000, or
        // 16744448.
        EXPECT_EQ(s[2].toInt(), c.r << 16 | c.g << 8 | c.b);
    }
}

// At 7 s a sample, nine steps make 63 s, the first multiple beyond 60, so ten samples are enough
// for a tick.
TEST(LiveFeed, MarksTheSampleAtEachMinuteTick)
{
    FeedRig rig;
    rig.startRecording();
    rig.record(10, 7.0f); // a tick when more than 60 s have passed since the mark
    const QJsonArray samples = rig.answer("", 0)["samples"].toArray();
    std::vector<int> ticks;
    // A fourth element marks a tick sample; the others have just x, y and colour.
    for (int k = 0; k < samples.size(); ++k)
        if (samples[k].toArray().size() == 4)
            ticks.push_back(k);
    // The windows drew their ticks at these abscissas.
    std::vector<int> drawn;
    // The prefix "tickX " is 6 characters long, and the number after it is the abscissa.
    for (const std::string &effect : rig.log)
        if (effect.rfind("tickX ", 0) == 0)
            drawn.push_back(std::stoi(effect.substr(6)));
    // Without this, two empty lists would compare equal and prove nothing.
    ASSERT_FALSE(drawn.empty());
    EXPECT_EQ(ticks, drawn);
}

// Both clients hold 30 samples, then 50 rounds of 50 bring the total to 2530. The one that was
// away needs several answers to catch up and must end with the same samples as the steady one.
TEST(LiveFeed, AClientAwayForAWhileCatchesUpInPages)
{
    FeedRig rig;
    rig.startRecording();
    rig.record(30);

    PageCopy steady = follow(rig, {});
    PageCopy away = follow(rig, {});
    EXPECT_EQ(away.samples.size(), 30);

    // One client keeps following every few samples; the other is away for 2500 samples.
    for (int k = 0; k < 50; ++k) {
        rig.record(50);
        steady = follow(rig, steady);
    }
    const QJsonObject first = rig.answer(away.recordingId.toStdString(), away.samples.size());
    EXPECT_EQ(first["from"].toInt(), 30);
    // The first answer is full to the cap, which shows that the backlog really is split.
    EXPECT_EQ(first["samples"].toArray().size(), LiveFeed::MaxSamplesPerAnswer);
    away = follow(rig, away);

    EXPECT_EQ(steady.samples.size(), 2530);
    EXPECT_EQ(away.samples, steady.samples);
    EXPECT_EQ(away.recordingId, steady.recordingId);

    // A client claiming more samples than there are continues from the last one.
    EXPECT_EQ(rig.answer(steady.recordingId.toStdString(), 99999)["from"].toInt(), 2530);
}

// Follows one client through a recording's end and the next one's start. Ending keeps the id and
// count, while starting changes the id and drops the count to 0 even before a sample arrives.
TEST(LiveFeed, ANewRecordingStartsTheClientsAfresh)
{
    FeedRig rig;
    rig.startRecording();
    rig.record(12);
    PageCopy held = follow(rig, {});
    ASSERT_EQ(held.samples.size(), 12);
    const QString id = held.recordingId;

    // Ended: the graphs keep the recording's samples.
    rig.recording = false;
    // Only the flag the feed reads was cleared; the engine was not told to stop.
    const QJsonObject ended = rig.answer(id.toStdString(), 12);
    EXPECT_FALSE(ended["recording"].toBool());
    EXPECT_EQ(ended["recording_id"].toString(), id);
    EXPECT_EQ(ended["count"].toInt(), 12);

    // Started again: noticed at once, before any sample, as the windows are cleared.
    rig.startRecording();
    const QJsonObject started = rig.answer(id.toStdString(), 12);
    EXPECT_NE(started["recording_id"].toString(), id);
    EXPECT_EQ(started["count"].toInt(), 0);
    EXPECT_EQ(started["graphs"]["x"]["caption"].toString(), "X"); // no rms yet

    rig.record(5);
    held = follow(rig, held);
    // 5 and not 17: the new id makes the copy drop the 12 samples it held.
    EXPECT_EQ(held.samples.size(), 5);
    EXPECT_EQ(held.recordingId, started["recording_id"].toString());
}

// With an empty LiveSource there is no flag to show the restart. The client asks with the old id
// and 7 samples held, and must get a new id and all 3 new samples from 0.
TEST(LiveFeed, ARestartSeenOnlyInTheSamplesStillStartsAfresh)
{
    FeedRig rig;
    // Assigning over the member keeps the feed at the same address, so references to it stay
    // valid.
    rig.feed = LiveFeed(LiveSource{}, "bare"); // no recording flag to go by
    rig.startRecording();
    rig.record(7);
    const QString id = follow(rig, {}).recordingId;
    rig.startRecording();
    rig.record(3);
    const QJsonObject a = rig.answer(id.toStdString(), 7);
    EXPECT_NE(a["recording_id"].toString(), id);
    EXPECT_EQ(a["from"].toInt(), 0);
    EXPECT_EQ(a["count"].toInt(), 3);
}

// Both keys must be absent, not empty, while there is nothing to report. The quotes in the alarm
// text check that it is escaped on the way out.
TEST(LiveFeed, GuiderStateAndAlarmOnlyWhenThereIsOne)
{
    FeedRig rig;
    QJsonObject a = rig.answer("", 0);
    EXPECT_FALSE(a.contains("guider_state"));
    EXPECT_FALSE(a.contains("alarm"));
    rig.guiderState = "star lost";
    rig.alarm = "No guider measurement for 45 s \"now\"";
    a = rig.answer("", 0);
    EXPECT_EQ(a["guider_state"].toString(), "star lost");
    EXPECT_EQ(a["alarm"].toString(), "No guider measurement for 45 s \"now\"");
}

} // namespace
} // namespace velmora
