/*
 * Runs ReplayLink on files written for each test and on a clock the test sets by hand, so pacing
 * is checked without waiting. The link is opened first, then polled as the clock moves on, and
 * each poll gives at most one row. The tests cover the pace of both file kinds, the state after
 * the last row, and the errors open() reports. The last one sends a saved recording through the
 * link and a TrackingEngine and compares the samples.
 */
#include "replay_link.h"

#include "fakes.h"
#include "poll.h"
#include "special_files.h"
#include "numbers.h"
#include "tracking_data_file.h"
#include "tracking_engine.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

using namespace velmora;

namespace {

// Returns the full path, which is why it checks with EXPECT: ASSERT needs a function returning
// void. Writing the same name again replaces the content.
std::string writeFile(const QTemporaryDir &dir, const QString &name, const std::string &text)
{
    const QString path = dir.filePath(name);
    QFile file(path);
    EXPECT_TRUE(file.open(QIODevice::WriteOnly));
    file.write(text.data(), qint64(text.size()));
    return path.toStdString();
}

// The member order matters: path is built from dir, and link from path. The link's clock reads now
// through the captured this, so a fixture must stay where it was constructed.
struct ReplayFixture {
    double now = 0;
    QTemporaryDir dir;
    std::string path;
    ReplayLink link;

    ReplayFixture(const std::string &text, double cycle = 2.0)
        : path(writeFile(dir, "run1.txt", text)), link({path, cycle}, [this] { return now; })
    {
    }
    std::optional<std::pair<double, double>> poll() { return test::pollOnce(link); }
};

} // namespace

TEST(ReplayLink, ServesOneRowPerGuideCycleThenNoMore)
{
    ReplayFixture f(" .1 -.1  1 \r\n .2 -.2  1 \r\n .3 -.3  2 \r\n", 2.0);
    EXPECT_FALSE(f.poll()); // not opened
    ASSERT_TRUE(f.link.open());

    std::vector<std::pair<double, double>> served;
    double lastServedAt = 0;
    // The first row is due a full cycle after opening. Were it served at the first tick, 0.2 s,
    // the second would follow at about 2.2 s, and the count at 3.8 s would be two.
    for (int tick = 0; tick < 60; ++tick) { // 12 s of 200 ms ticks
        f.now += 0.2;
        if (auto m = f.poll()) {
            served.push_back(*m);
            lastServedAt = f.now;
        }
        if (tick == 18) { // still serving: no state of its own
            EXPECT_EQ(f.link.guiderState(), GuiderState{});
        }
        if (tick == 18) { // 3.8 s: one cycle's row so far
            EXPECT_EQ(served.size(), 1u);
        }
    }
    // The third row has sequence number 2 where the others have 1, and it is served in its turn
    // all the same.
    EXPECT_EQ(served, (std::vector<std::pair<double, double>>{{0.1, -0.1}, {0.2, -0.2}, {0.3, -0.3}}));
    EXPECT_EQ(f.link.rowsServed(), 3u);
    // The end is the guider's state, with since when.
    EXPECT_EQ(f.link.statusText(), "");
    const GuiderState end = f.link.guiderState();
    EXPECT_EQ(end.what + end.detail, "finished after 3 rows");
    // The age counts from the last row served: three cycles of 2 s put that near 6 s, so at 12 s
    // it is about 6 s. The check against 5 rules out an age counted from the latest poll.
    EXPECT_NEAR(end.ageSeconds, f.now - lastServedAt, 1e-9);
    EXPECT_GT(end.ageSeconds, 5);
    EXPECT_FALSE(f.link.temperature()); // no temperature: a blank box
}

TEST(ReplayLink, NoRowIsSkippedWhenTheTicksComeLate)
{
    ReplayFixture f(" 1 1 1 \r\n 2 2 1 \r\n 3 3 1 \r\n", 0.1);
    ASSERT_TRUE(f.link.open());
    f.now += 30; // no recording for a while
    EXPECT_EQ(f.poll(), std::pair(1.0, 1.0));
    // The 30 s pause spans 300 cycles of 0.1 s, yet gives one row. The next is due a cycle after
    // this poll, so a late tick neither skips rows nor sends them in a burst.
    EXPECT_FALSE(f.poll()); // the next one a cycle later, not at once
    f.now += 0.1;
    EXPECT_EQ(f.poll(), std::pair(2.0, 2.0));
    EXPECT_EQ(f.link.statusText(), "Replay of run1.txt: 2 of 3 rows");
}

TEST(ReplayLink, AGuideLogKeepsItsOwnPaceUnlessACycleIsGiven)
{
    // Frames 1.0 s apart, a dropped frame, then a gap of 20 s: the replay waits as the log did.
    const std::string log = "PHD2 version 2.6.13, Log version 2.5.\n"
                            "Guiding Begins at 2026-12-15 05:14:18\nFrame,Time,mount,dx,dy\n"
                            "1,1.0,\"Mount\",0.1,-0.1\n2,2.0,\"DROP\",,,\"Star lost\"\n3,3.0,\"Mount\",0.3,-0.3\n"
                            "INFO: Server received PAUSE\n4,23.0,\"Mount\",0.4,-0.4\nGuiding Ends at 2026-12-15 05:15:00\n";
    for (const bool cycleGiven : {false, true}) {
        // The clock lambda holds a reference to now, so now is declared before the link and
        // outlives it.
        double now = 0;
        QTemporaryDir dir;
        ReplayLink link({writeFile(dir, "guide.txt", log), 0.5, cycleGiven, GuideLogAxes::Camera}, [&now] { return now; });
        ASSERT_TRUE(link.open());
        // Four frames are logged, but the dropped one has no dx and dy and makes no row.
        EXPECT_EQ(link.rowCount(), 3u);
        std::vector<std::pair<double, std::pair<double, double>>> served;
        // The 40 s leave room for the log's 22 s from first to last frame. The clock moves in
        // steps of 0.1 s, so a row can be seen up to one step late; hence the tolerance of 0.11
        // below.
        for (; now < 40; now += 0.1)
            if (auto m = test::pollOnce(link))
                served.push_back({now, *m});
        // An ASSERT, because the lines below index three entries.
        ASSERT_EQ(served.size(), 3u) << cycleGiven;
        EXPECT_EQ(served[2].second, std::pair(0.4, -0.4));
        const double gap1 = served[1].first - served[0].first, gap2 = served[2].first - served[1].first;
        // Without a given cycle the gap comes from the Time column: 3.0 - 1.0 = 2.0 s across the
        // dropped frame, then 23.0 - 3.0 = 20 s across the pause. With one given, both gaps are
        // 0.5 s.
        EXPECT_NEAR(gap1, cycleGiven ? 0.5 : 2.0, 0.11) << cycleGiven;
        EXPECT_NEAR(gap2, cycleGiven ? 0.5 : 20.0, 0.11) << cycleGiven;
    }
}

TEST(ReplayLink, FileProblemsFailTheOpening)
{
    QTemporaryDir dir;
    const std::string missing = QDir(dir.path()).filePath("nothing-here.txt").toStdString();
    ReplayLink absent({missing, 2.0}, [] { return 0.0; });
    const OpenResult w = absent.open();
    EXPECT_FALSE(w);
    EXPECT_EQ(w.error, "Cannot read " + missing + ": it does not exist");

    // This line has four numbers, where a tracking data row has three.
    const std::string bad = writeFile(dir, "config.txt", " 200  5  0  1 \r\n");
    ReplayLink wrong({bad, 2.0}, [] { return 0.0; });
    const OpenResult w2 = wrong.open();
    EXPECT_FALSE(w2);
    EXPECT_EQ(w2.error, "Cannot read " + bad + ": it is neither a PHD2 guide log nor a tracking data file (line 1"
                        " is not an X error, a Y error and a sequence number)");
    // A failed open leaves the link closed, so a poll answers NotReady and gives no measurement.
    EXPECT_EQ(wrong.poll().kind(), PollResult::Kind::NotReady);

    // Fixed on disk, the same link opens on the next try.
    writeFile(dir, "config.txt", " .5 .25 1 \r\n");
    EXPECT_TRUE(wrong.open());
    EXPECT_EQ(wrong.rowCount(), 1u);
}

TEST(ReplayLink, WhatIsNotARegularFileFailsTheOpeningAtOnce)
{
    // A device streams for ever and reports a size of 0; a pipe keeps its reader waiting.
    if (!test::UnixSpecialFiles)
        GTEST_SKIP() << test::NoUnixSpecialFiles;
    QTemporaryDir dir;
    const QString pipe = dir.filePath("guide.log");
    ASSERT_TRUE(test::makePipe(pipe));
    test::PipeWatch watch(pipe, std::chrono::seconds(3));
    for (const QString &path : {test::EndlessDevice, pipe}) {
        ReplayLink link({path.toStdString(), 2.0}, [] { return 0.0; });
        const OpenResult w = link.open();
        EXPECT_FALSE(w);
        EXPECT_EQ(w.error, "Cannot read " + path.toStdString()
                               + ": it is not a regular file (a device, a pipe or a socket)");
    }
    EXPECT_FALSE(watch.releasedAReader());
}

TEST(ReplayLink, ASavedRecordingComesBackAsTheSameSamples)
{
    // A recording as the engine stores it, saved as the save prompt writes it.
    SampleTable saved;
    // No value needs more than three decimals, and zeros and negative numbers are among them.
    const float xs[] = {0.125f, -0.5f, 1.062f, 0.0f, -2.25f, 0.333f, 3.5f};
    const float ys[] = {-0.5f, 0.75f, -0.031f, 0.2f, 0.0f, -1.999f, 0.001f};
    const int count = int(std::size(xs));
    // Table rows count from 1, the arrays from 0.
    for (int row = 1; row <= count; ++row) {
        saved.set(row, SampleTable::XError, xs[row - 1]);
        saved.set(row, SampleTable::YError, ys[row - 1]);
        saved.set(row, SampleTable::Sequence, 1);
    }
    ReplayFixture f(trackingDataText(saved, count), 2.0);

    test::EffectLog log;
    test::RecordingView view(log);
    test::RecordingSound sound(log);
    test::ManualClock clock;
    TrackingEngine engine(f.link, clock, sound, view, "rms.wav", "dev.wav");
    ASSERT_TRUE(engine.openLink());
    engine.startUpInitialise();
    engine.startRecording();
    // Seven rows at 2 s each need about 14 s, so the replay runs out before the ticks do.
    for (int tick = 0; tick < 100; ++tick) { // 20 s: more than seven cycles
        // The link reads f.now and the engine reads clock, so both must advance together.
        f.now += 0.2;
        clock.now += 0.2f;
        engine.tick();
    }
    // Exactly seven samples from 100 ticks: a tick without a fresh row stores nothing, and neither
    // do the ticks after the end.
    ASSERT_EQ(engine.sampleCount(), count);
    for (int row = 1; row <= count; ++row) {
        // Compared exactly: the saved text has to give back the very same float.
        EXPECT_EQ(engine.sampleTable().at(row, SampleTable::XError), xs[row - 1]) << row;
        EXPECT_EQ(engine.sampleTable().at(row, SampleTable::YError), ys[row - 1]) << row;
    }
    EXPECT_EQ(view.text[Box::Temperature], ""); // no temperature in a file: blank, not 0
    EXPECT_TRUE(view.linkProblems.empty());
}
