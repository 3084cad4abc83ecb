/*
 * Checks the journal that protects a recording until it is saved: its file names, the recovery of
 * its text after a crash, and the calls the engine makes on it. Recovery is fed raw bytes, whole
 * or in pieces, and gives back the complete sample lines with counts of what it kept and refused.
 * The engine tests run over fakes, with a journal that logs its calls. Both halves rest on one
 * rule: a journal line is the same text that saving the sample table would write.
 */
#include "engine_over_fakes.h"
#include "recording_journal.h"
#include "tracking_data_file.h"
#include "tracking_engine.h"

#include <gtest/gtest.h>

using namespace velmora;
using namespace velmora::test;

TEST(JournalNames, TellTheStartTimeAndNeverRepeat)
{
    const LocalTime t{2025, 1, 15, 22, 14, 5};
    EXPECT_EQ(journalFileName(t), "journal-2025-01-15-221405.txt");
    EXPECT_EQ(journalFileName(t, 2), "journal-2025-01-15-221405-2.txt");
    EXPECT_EQ(automaticFileName(t), "tracking-2025-01-15-221405.txt");
    EXPECT_EQ(automaticFileName(t, 3), "tracking-2025-01-15-221405-3.txt");
    EXPECT_EQ(journalStartTime(journalFileName(t)), t);
    // The number that keeps two names apart is not part of the time, so reading the name back
    // ignores it.
    EXPECT_EQ(journalStartTime(journalFileName(t, 12)), t);
    EXPECT_EQ(journalStartTime("journal-2026-12-31-235959.txt"), (LocalTime{2026, 12, 31, 23, 59, 59}));
}

TEST(JournalNames, OtherFilesAreNotJournals)
{
    // Each name breaks one part of the pattern, such as month 13, hour 25 or a dash without a
    // number after it. "+025" is there because a number parser that takes a sign would read it as
    // a year.
    for (const char *name : {"tracking-2025-01-15-221405.txt", "journal-2025-01-15-221405.txt.lock",
                             "journal-2025-01-15-2214.txt", "journal-2025-13-15-221405.txt",
                             "journal-2025-01-15-251405.txt", "journal-2025-01-15-221405-.txt",
                             "journal-2025-01-15-221405-x.txt", "journal-+025-01-15-221405.txt", "journal-.txt",
                             "night1.txt", ""})
        EXPECT_EQ(journalStartTime(name), std::nullopt) << name;
}

namespace {

// One journal and what recovery must make of it. A line that has its end but is no sample counts
// as unreadable; bytes after the last line end set cut instead and are not counted.
struct RecoveryCase {
    const char *name;
    std::string journal;
    std::string text;
    int samples, unreadable;
    bool cut;
};

// Has to stay above RecoveryCases, which copies it while being initialised; objects in one file
// are initialised from top to bottom. At 10000 bytes it also spans three of the 4096-byte pieces
// used below.
const std::string Noise(10000, 'x');

// A line counts as complete once its CR LF is there. In "cut before its line feed" the numbers are
// all present, but the lone CR at the end leaves one sample and a cut line. The last case holds
// the noise twice: the first has a line end and is unreadable, the second has none and is the cut.
const RecoveryCase RecoveryCases[] = {
    {"whole lines", " .125 -.5  1 \r\n .062  0  1 \r\n", " .125 -.5  1 \r\n .062  0  1 \r\n", 2, 0, false},
    {"cut in the last line", " .125 -.5  1 \r\n .062  0  1 \r\n-1.2", " .125 -.5  1 \r\n .062  0  1 \r\n", 2, 0,
     true},
    {"cut before its line feed", " .125 -.5  1 \r\n .062  0  1 \r", " .125 -.5  1 \r\n", 1, 0, true},
    {"empty journal", "", "", 0, 0, false},
    {"only a cut line", " .1", "", 0, 0, true},
    {"zeros left by a power cut", " .5  .5  2 \r\n" + std::string(7, '\0'), " .5  .5  2 \r\n", 1, 0, true},
    {"nothing but zeros", std::string(2400, '\0'), "", 0, 0, true},
    {"a line that is no sample", " .5  .5  2 \r\nnoise\r\n .25  0  2 \r\n", " .5  .5  2 \r\n .25  0  2 \r\n", 2,
     1, false},
    {"a line far longer than a sample's", Noise + "\r\n .5  .5  2 \r\n" + Noise, " .5  .5  2 \r\n", 1, 1, true},
};

} // namespace

TEST(JournalRecovery, KeepsEveryCompleteLine)
{
    for (const RecoveryCase &c : RecoveryCases) {
        const RecoveredJournal r = recoverJournal(c.journal);
        EXPECT_EQ(r.text, c.text) << c.name;
        EXPECT_EQ(r.samples, c.samples) << c.name;
        EXPECT_EQ(r.unreadable, c.unreadable) << c.name;
        EXPECT_EQ(r.cutLine, c.cut) << c.name;
    }
}

TEST(JournalRecovery, PiecesOfAnySizeGiveWhatTheWholeGives)
{
    // A journal is read a piece at a time; a line may end in the next piece, its CR in one
    // and its LF in the next.
    for (const RecoveryCase &c : RecoveryCases) {
        // Size 1 separates each CR from its LF; 4096 takes the short journals in one piece.
        for (std::size_t size : {1, 2, 3, 7, 64, 4096}) {
            // A fresh object for each size, since it carries the unfinished line from one feed to
            // the next.
            JournalRecovery recovery;
            // The empty journal is never fed at all, so finish must also work on its own.
            for (std::size_t at = 0; at < c.journal.size(); at += size)
                recovery.feed(std::string_view(c.journal).substr(at, size));
            // Only at the end is it known that leftover bytes are a cut line and not the start of
            // a longer one.
            const RecoveredJournal r = recovery.finish();
            SCOPED_TRACE(std::string(c.name) + ", pieces of " + std::to_string(size));
            EXPECT_EQ(r.text, c.text);
            EXPECT_EQ(r.samples, c.samples);
            EXPECT_EQ(r.unreadable, c.unreadable);
            EXPECT_EQ(r.cutLine, c.cut);
        }
    }
}

TEST(JournalRecovery, RecoveredTextIsTheSavedFile)
{
    // Every line the journal holds is the line the save prompt writes for the same sample.
    SampleTable table(3);
    // Table rows and columns count from 1, the array from 0, hence the r - 1 and c - 1 below.
    const float rows[3][3] = {{0.125f, -0.5f, 1}, {-1.5e-4f, 12.75f, 1}, {0, 3.001f, 2}};
    std::string journal;
    for (int r = 1; r <= 3; ++r) {
        for (int c = 1; c <= 3; ++c)
            table.set(r, c, rows[r - 1][c - 1]);
        journal += trackingDataLine(rows[r - 1][0], rows[r - 1][1], rows[r - 1][2]);
    }
    EXPECT_EQ(journal, trackingDataText(table, 3));
    EXPECT_EQ(recoverJournal(journal).text, trackingDataText(table, 3));
}

TEST(JournalRecovery, QuestionNamesTheSamplesAndTheStart)
{
    EXPECT_EQ(recoveryQuestion(500, {2025, 1, 15, 22, 14, 5}),
              "A recording of 500 samples from 2025-01-15, 22:14 was not saved. Save it now?");
    EXPECT_EQ(recoveryQuestion(1, {2025, 11, 2, 3, 4, 0}),
              "A recording of 1 sample from 2025-11-02, 03:04 was not saved. Save it now?");
}

namespace {

/// Keeps what the engine asks of the journal.
class JournalLog : public RecordingJournal {
public:
    std::vector<std::string> calls;
    std::vector<std::string> lines;
    // Lines are dropped at a new start, so they belong to the current recording, while calls keep
    // the order across recordings. Appends stay out of calls, which keeps the expected lists
    // independent of the number of samples.
    void start() override { calls.push_back("start"); lines.clear(); }
    void append(const std::string &line) override { lines.push_back(line); }
    void close() override { calls.push_back("close"); }
    void remove() override { calls.push_back("remove"); }
};

struct JournalledEngine : ::testing::Test, EngineOverFakes {
    JournalLog journal;

    // The base is built before the journal member, so the journal can be handed over only in the
    // body. The 4 gives the engine a table of four rows.
    JournalledEngine() : EngineOverFakes(4)
    {
        engine.setJournal(journal);
        engine.openLink();
        engine.startUpInitialise();
    }
    // Two seconds between samples is too short a pause to start a new sequence. The measurement
    // must be waiting in the link before the tick polls for it.
    void measure(double x, double y)
    {
        clock.now += 2;
        link.add(x, y);
        engine.tick();
    }
};

} // namespace

TEST_F(JournalledEngine, EverySampleIsInTheJournalWhenTheTickReturns)
{
    engine.startRecording();
    // Neighbours are used as pairs, so 1.0625 serves once as Y and once as X. The table stores it
    // rounded to 1.062, and the journal line has to carry that stored value to match the saved
    // text.
    const double errors[] = {0.125, -0.5, 1.0625, 2};
    for (int n = 1; n <= 3; ++n) {
        measure(errors[n - 1], errors[n]);
        ASSERT_EQ(int(journal.lines.size()), engine.sampleCount());
    }
    std::string written;
    for (const std::string &line : journal.lines)
        written += line;
    EXPECT_EQ(written, trackingDataText(engine.sampleTable(), 3)); // what YES would save
    engine.tick(); // no measurement: nothing appended
    EXPECT_EQ(journal.lines.size(), 3u);
}

TEST_F(JournalledEngine, SavingOrDiscardingEndsTheJournalAndAnUnansweredPromptKeepsIt)
{
    engine.startRecording();
    measure(0.1, 0.1);
    engine.samplesSaved();
    engine.endRecording();
    engine.startRecording();
    measure(0.1, 0.1);
    engine.discardRecording();
    engine.endRecording();
    engine.startRecording();
    measure(0.1, 0.1);
    engine.endRecording(); // neither saved nor discarded
    // Saving and discarding each remove the journal at once, and endRecording closes it
    // afterwards, so a journal must accept close after remove. The third recording has no remove:
    // its file stays behind to be recovered.
    EXPECT_EQ(journal.calls,
              (std::vector<std::string>{"start", "remove", "close", "start", "remove", "close", "start", "close"}));
}

TEST_F(JournalledEngine, ASmallTableFillsAfterItsRows)
{
    engine.startRecording();
    for (int n = 1; n <= 4; ++n)
        measure(0.1, 0.1);
    EXPECT_EQ(engine.sampleTable().rows(), 4);
    EXPECT_EQ(view.fullCount, 1);
    // The sample that fills the table is journalled as well, not just reported as full.
    EXPECT_EQ(journal.lines.size(), 4u);
}
