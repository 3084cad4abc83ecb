/*
 * Checks runNightReport against the same statistics worked out again by a plain loop, then checks
 * how the report is printed. A Recording comes from the sample log, from a few lines of text or
 * from samples built in the test. runNightReport turns it into a report with one part for the
 * whole and one per table, and expectPart compares such a part with what expectedOf finds for the
 * same range of samples. The later tests pass the report to reportText and reportJson and look at
 * labels, rounding, very large numbers and samples left out.
 */
#include "night_report.h"

#include "numbers.h"

#include <gtest/gtest.h>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace velmora;

namespace {

// Fails the test if the log cannot be read as a Recording. EXPECT is used because ASSERT returns
// without a value and does not compile in a function that returns one; std::get then throws on the
// wrong alternative.
Recording sampleLog(GuideLogAxes axes = GuideLogAxes::Camera)
{
    std::ifstream in(VELMORA_SAMPLE_GUIDE_LOG, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    auto read = recordingFromText(text.str(), axes);
    EXPECT_TRUE(std::holds_alternative<Recording>(read));
    return std::get<Recording>(std::move(read));
}

// The statistics restated from the table of samples: the rms about zero over every sample,
// the peaks (0 while none lies beyond it), the largest rise and fall between neighbours, and
// a new sequence wherever the time between two samples exceeds the sequence delay of 5 s.
// The guider's errors arrive in single precision and are scaled in it.
struct Expected {
    int samples = 0, sequences = 0;
    double seconds = 0;
    AxisNumbers x, y;
};

// Works on count samples from the zero-based index first; the range must lie inside the recording.
// A count of 0 leaves the figures at their starting values and skips the division.
Expected expectedOf(const Recording &recording, std::size_t first, std::size_t count, double scale = 1)
{
    Expected e;
    e.samples = int(count);
    e.sequences = count ? 1 : 0;
    double sumX = 0, sumY = 0;
    for (std::size_t k = first; k < first + count; ++k) {
        const RecordedSample &s = recording.samples[k];
        // The error is rounded to float, multiplied in double and rounded to float again; 0.3
        // becomes about 0.300000012. The peaks are compared almost to the last digit of a double,
        // so a rounding left out here would show as a mismatch.
        const double x = scale == 1 ? float(s.x) : float(float(s.x) * scale);
        const double y = scale == 1 ? float(s.y) : float(float(s.y) * scale);
        sumX += x * x;
        sumY += y * y;
        e.x.peakPlus = std::max(e.x.peakPlus, x);
        e.x.peakMinus = std::min(e.x.peakMinus, x);
        e.y.peakPlus = std::max(e.y.peakPlus, y);
        e.y.peakMinus = std::min(e.y.peakMinus, y);
        // The first sample of the range has no neighbour inside it, so a table's figures leave out
        // the step from the table before.
        if (k > first) {
            const RecordedSample &p = recording.samples[k - 1];
            const double px = scale == 1 ? float(p.x) : float(float(p.x) * scale);
            const double py = scale == 1 ? float(p.y) : float(float(p.y) * scale);
            // The difference is taken in double and not rounded back to float, so it can exceed
            // what a float holds.
            e.x.stepPlus = std::max(e.x.stepPlus, x - px);
            e.x.stepMinus = std::min(e.x.stepMinus, x - px);
            e.y.stepPlus = std::max(e.y.stepPlus, y - py);
            e.y.stepMinus = std::min(e.y.stepMinus, y - py);
            // A gap of exactly 5 s does not start a new sequence; it has to be longer.
            if (s.seconds - p.seconds > 5)
                ++e.sequences;
        }
    }
    if (count) {
        e.x.rms = std::sqrt(sumX / double(count));
        e.y.rms = std::sqrt(sumY / double(count));
        // The last time minus the first, with the gaps included.
        e.seconds = recording.samples[first + count - 1].seconds - recording.samples[first].seconds;
    }
    return e;
}

// The rms gets a small tolerance because sums gathered in another way can differ in their last
// digits. Peaks and steps are picked out or subtracted, not summed, so they must agree to within a
// few units in the last place.
void expectSame(const AxisNumbers &got, const AxisNumbers &want, const char *axis)
{
    EXPECT_NEAR(got.rms, want.rms, 1e-12) << axis;
    EXPECT_DOUBLE_EQ(got.peakPlus, want.peakPlus) << axis;
    EXPECT_DOUBLE_EQ(got.peakMinus, want.peakMinus) << axis;
    EXPECT_DOUBLE_EQ(got.stepPlus, want.stepPlus) << axis;
    EXPECT_DOUBLE_EQ(got.stepMinus, want.stepMinus) << axis;
}

void expectPart(const ReportPart &got, const Expected &want)
{
    EXPECT_EQ(got.samples, want.samples);
    EXPECT_EQ(got.sequences, want.sequences);
    // Guards the dereference below. It leaves just this helper, so the calling test goes on
    // without the axes being compared. Recordings without times cannot be checked here.
    ASSERT_TRUE(got.seconds);
    EXPECT_NEAR(*got.seconds, want.seconds, 1e-9);
    expectSame(got.x, want.x, "X");
    expectSame(got.y, want.y, "Y");
}

// Makes n samples from 20:00 on, 1.25 s apart, with 7.5 s before every index divisible by 997.
// Index 0 has nothing before it, so 40000 samples hold 40 long gaps and 41 sequences.
Recording timedRecording(std::size_t n)
{
    Recording r;
    r.format = Recording::Format::GuideLog;
    double t = 20 * 3600;
    for (std::size_t k = 0; k < n; ++k) {
        t += k % 997 == 0 ? 7.5 : 1.25; // now and then a gap longer than the sequence delay
        r.samples.push_back({std::sin(double(k) * 0.37) * 0.8, std::cos(double(k) * 0.11) * 0.6 - 0.1, t, 0});
    }
    return r;
}

} // namespace

TEST(NightReport, TheSampleLogsNumbersMatchTheTableOfSamples)
{
    for (GuideLogAxes axes : {GuideLogAxes::Camera, GuideLogAxes::RaDec}) {
        const Recording night = sampleLog(axes);
        ASSERT_EQ(night.samples.size(), 317u);
        const Expected want = expectedOf(night, 0, night.samples.size());
        // Drops, pauses and the breaks between sections all start sequences here.
        EXPECT_GT(want.sequences, 4);

        const NightReport report = runNightReport(night, std::nullopt, 2.0);
        // 317 samples fit in one table, which holds up to 15000.
        ASSERT_EQ(report.tables.size(), 1u);
        expectPart(report.whole, want);
        EXPECT_FALSE(report.arcseconds);
    }
}

TEST(NightReport, APixelScaleGivesArcseconds)
{
    const Recording night = sampleLog();
    const NightReport report = runNightReport(night, 1.53, 2.0);
    EXPECT_TRUE(report.arcseconds);
    // The errors are scaled before the statistics are taken, as the report is expected to do: 0.5
    // pixels count as about 0.765 arcseconds.
    expectPart(report.whole, expectedOf(night, 0, night.samples.size(), 1.53));
}

TEST(NightReport, MoreThanATableIsReportedPerTableAndAsAWhole)
{
    Recording night = timedRecording(40000);
    // The night's largest rise lies between two tables, where neither recording sees it.
    night.samples[14999].x = -3;
    // From -3 to 4 is a rise of 7, while the generated errors stay within 0.8 of zero and cannot
    // rise by more than 1.6.
    night.samples[15000].x = 4;

    const NightReport report = runNightReport(night, std::nullopt, 2.0);
    ASSERT_EQ(report.tables.size(), 3u);
    const std::size_t firsts[] = {0, 15000, 30000};
    const std::size_t counts[] = {15000, 15000, 10000};
    for (int k = 0; k < 3; ++k) {
        // Adds the table's index to failure messages, which would otherwise point into the shared
        // helper.
        SCOPED_TRACE(k);
        // The report counts samples from 1, so the second table starts at 15001.
        EXPECT_EQ(report.tables[k].firstSample, int(firsts[k]) + 1);
        expectPart(report.tables[k], expectedOf(night, firsts[k], counts[k]));
    }
    const Expected whole = expectedOf(night, 0, 40000);
    EXPECT_DOUBLE_EQ(whole.x.stepPlus, 7);
    // The whole is not the sum of its tables. No long gap falls on a table's edge, so a sequence
    // running across it counts in both tables: they have 16, 16 and 11 sequences, 43 together,
    // against 41 for the whole.
    expectPart(report.whole, whole);
}

TEST(NightReport, ATrackingDataFileKeepsItsSequencesAndHasNoDuration)
{
    // The third column numbers the sequence: 1, 1, 2, 2, 3 makes three. The rows hold no times, so
    // the duration stays empty and expectPart cannot be used.
    auto read = recordingFromText(" .3 .1 1 \r\n-.4 .2 1 \r\n .1 0 2 \r\n .2 0 2 \r\n .5 -.5 3 \r\n", GuideLogAxes::Camera);
    const Recording rows = std::get<Recording>(read);
    const NightReport report = runNightReport(rows, std::nullopt, 2.0);
    EXPECT_EQ(report.whole.samples, 5);
    EXPECT_EQ(report.whole.sequences, 3);
    EXPECT_FALSE(report.whole.seconds);
    EXPECT_DOUBLE_EQ(report.whole.x.peakPlus, double(0.5f));
    EXPECT_NE(reportText(report).find("Duration   not in the file\n"), std::string::npos) << reportText(report);
    EXPECT_NE(reportJson(report).find("\"seconds\": null"), std::string::npos);
}

TEST(NightReport, TheTextShowsTheMainWindowsLabelsAndForms)
{
    // Two samples, X 0.3 then -0.4: rms .3536, peaks .3 and -.4, peak-to-peak .7, the fall
    // -.7 and no rise (a lone point), as the main window shows them.
    Recording two;
    two.format = Recording::Format::GuideLog;
    two.samples = {{0.3, 0.25, 100, 0}, {-0.4, 0.25, 101, 0}};
    const std::string text = reportText(runNightReport(two, std::nullopt, 2.0));
    // The whole text is compared, spaces included. The rms is the root of (0.09 + 0.16) / 2. A
    // zero prints as a lone point, and Y peak-to-peak is .25 because its lower peak stays at 0.
    EXPECT_EQ(text, "Samples    2\n"
                    "Sequences  1\n"
                    "Duration   0:00:01 (1.0 s)\n"
                    "Unit       pixels\n"
                    "\n"
                    "+X Peak  .3        +YPeak   .25\n"
                    "-X Peak  -.4       -Y Peak  .\n"
                    "+X Step  .         +Y Step  .\n"
                    "-X Step  -.7       -Y Step  .\n"
                    "X Pk-Pk  .7        Y Pk-Pk  .25\n"
                    "X rms    .3536     Y rms    .25\n");

    // The sample log's lines hold its numbers in the same forms.
    const Recording night = sampleLog();
    const Expected want = expectedOf(night, 0, night.samples.size());
    const std::string nightText = reportText(runNightReport(night, std::nullopt, 2.0));
    EXPECT_NE(nightText.find("Samples    317\n"), std::string::npos) << nightText;
    EXPECT_NE(nightText.find("Sequences  " + std::to_string(want.sequences) + "\n"), std::string::npos) << nightText;
    EXPECT_NE(nightText.find("X rms    " + patternFormat(want.x.rms, "#.####")), std::string::npos) << nightText;
    EXPECT_NE(nightText.find("Y rms    " + patternFormat(want.y.rms, "#.####") + "\n"), std::string::npos) << nightText;
    // Peaks go through float and three places, the rms stays in double with four.
    EXPECT_NE(nightText.find("-Y Peak  " + patternFormat(float(want.y.peakMinus), "#.###") + "\n"), std::string::npos)
        << nightText;
}

TEST(NightReport, TheJsonHoldsTheUnroundedNumbers)
{
    const Recording night = sampleLog();
    const NightReport report = runNightReport(night, std::nullopt, 2.0);
    const std::string json = reportJson(report);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).object();
    // A failed parse gives an empty object, so this stops before the lookups report misleading
    // zeros.
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    EXPECT_EQ(o.value("samples").toInt(), 317);
    EXPECT_EQ(o.value("sequences").toInt(), report.whole.sequences);
    EXPECT_EQ(o.value("seconds").toDouble(), *report.whole.seconds);
    EXPECT_EQ(o.value("unit").toString(), "pixels");
    // The list of tables is left out when there is just one, since it would repeat the whole.
    EXPECT_FALSE(o.contains("tables"));
    for (const auto &[key, axis] : {std::pair{"x", &report.whole.x}, std::pair{"y", &report.whole.y}}) {
        const QJsonObject a = o.value(key).toObject();
        // Rms, two peaks, two steps and peak-to-peak; a key added to the axis object has to be
        // counted here.
        EXPECT_EQ(a.size(), 6);
        // Compared without tolerance, so the JSON must carry enough digits to give back the same
        // double.
        EXPECT_EQ(a.value("rms").toDouble(), axis->rms) << key;
        // Peaks and steps are single-precision numbers, and read back as the same ones.
        EXPECT_EQ(float(a.value("peak_plus").toDouble()), float(axis->peakPlus)) << key;
        EXPECT_EQ(float(a.value("peak_minus").toDouble()), float(axis->peakMinus)) << key;
        EXPECT_EQ(float(a.value("step_plus").toDouble()), float(axis->stepPlus)) << key;
        EXPECT_EQ(float(a.value("step_minus").toDouble()), float(axis->stepMinus)) << key;
        EXPECT_EQ(float(a.value("pk_pk").toDouble()), float(axis->pkPk())) << key;
    }

    const NightReport three = runNightReport(timedRecording(31000), std::nullopt, 2.0);
    const QJsonObject t = QJsonDocument::fromJson(QByteArray::fromStdString(reportJson(three))).object();
    EXPECT_EQ(t.value("samples").toInt(), 31000);
    ASSERT_EQ(t.value("tables").toArray().size(), 3);
    // 31000 samples split into 15000, 15000 and 1000, and the third table starts at sample 30001,
    // counted from 1.
    EXPECT_EQ(t.value("tables").toArray()[2].toObject().value("first_sample").toInt(), 30001);
}

TEST(NightReport, JsonNumbersAreTheShortestThatReadBack)
{
    // The guider's errors are single precision: 1.213 arrives as 1.2130000591278076 in double.
    Recording two;
    two.format = Recording::Format::GuideLog;
    two.samples = {{1.213, -0.5, 100, 0}, {-0.5, 0.1, 101.5, 0}};
    const NightReport report = runNightReport(two, std::nullopt, 2.0);
    const std::string json = reportJson(report);
    // The commas and closing braces are part of the search, so pk_pk has to come last in its
    // object. X falls from 1.213 to -0.5, which is -1.713, and must print without the stray digits
    // of the float.
    for (const char *part : {"\"seconds\": 1.5,", "\"peak_plus\": 1.213,", "\"peak_minus\": -0.5,",
                             "\"step_plus\": 0,", "\"step_minus\": -1.713,", "\"pk_pk\": 1.713}",
                             "\"step_plus\": 0.6,", "\"pk_pk\": 0.6}"})
        EXPECT_NE(json.find(part), std::string::npos) << part << " in " << json;
    // The rms is worked out in double precision and printed in it, to read back exactly.
    const QJsonObject x = QJsonDocument::fromJson(QByteArray::fromStdString(json)).object().value("x").toObject();
    EXPECT_EQ(x.value("rms").toDouble(), report.whole.x.rms);
}

TEST(NightReport, ExtremeNumbersNeverPrintInfinities)
{
    // Errors near the largest a sample holds, a step and peak-to-peak beyond it, and times
    // further apart than any integer holds.
    Recording wild;
    wild.format = Recording::Format::GuideLog;
    // Both errors fit in a float, but their difference of 6.8e38 does not, so steps and
    // peak-to-peak have to be held in double. The times lie equally far apart.
    wild.samples = {{3.4e38, -3.4e38, -3.4e38, 0}, {-3.4e38, 3.4e38, 3.4e38, 0}};
    const NightReport report = runNightReport(wild, std::nullopt, 2.0);
    const std::string text = reportText(report), json = reportJson(report);
    for (const std::string &out : {text, json}) {
        EXPECT_EQ(out.find("inf"), std::string::npos) << out;
        EXPECT_EQ(out.find("nan"), std::string::npos) << out;
        // JSON has no infinity, and a null in its place would hide an overflow, so null is ruled
        // out too.
        EXPECT_EQ(out.find("null"), std::string::npos) << out;
    }
    const std::string span = patternFormat(double(3.4e38f) * 2, "#.###");
    // Numbers this long outgrow their column, and a single space must still part them from the
    // next label.
    EXPECT_NE(text.find("X Pk-Pk  " + span + " Y Pk-Pk  " + span + "\n"), std::string::npos) << text;
    EXPECT_NE(text.find("-X Step  -" + span + " -Y Step  .\n"), std::string::npos) << text;
    // 6.8e38 s divided by 3600 is about 1.8889e35 hours, far beyond a 64-bit integer, so the hours
    // have to be worked out in floating point.
    EXPECT_NE(text.find("Duration   188888888888888"), std::string::npos) << text;
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(json), &error).object();
    ASSERT_EQ(error.error, QJsonParseError::NoError) << json;
    EXPECT_EQ(o.value("x").toObject().value("pk_pk").toDouble(), double(3.4e38f) * 2);

    // Times that run backwards give a duration with its sign in front.
    Recording backwards;
    backwards.format = Recording::Format::GuideLog;
    // The last time minus the first is -3725.5 s: one hour, two minutes and five seconds. The half
    // second shows just in the brackets.
    backwards.samples = {{0.1, 0.1, 3725.5, 0}, {0.1, 0.1, 0, 0}};
    EXPECT_NE(reportText(runNightReport(backwards, std::nullopt, 2.0)).find("Duration   -1:02:05 (-3725.5 s)\n"),
              std::string::npos);
}

TEST(NightReport, ErrorsTooLargeInArcsecondsAreCountedAsLeftOut)
{
    Recording three;
    three.format = Recording::Format::GuideLog;
    // At 1000 arcseconds per pixel the middle error becomes 3e40, beyond the float limit of about
    // 3.4e38, so that sample is left out and two remain. In pixels 3e37 still fits, and nothing is
    // left out.
    three.samples = {{0.5, 0.5, 1, 0}, {3e37, 0, 2, 0}, {0.25, -0.5, 3, 0}};
    const NightReport report = runNightReport(three, 1000.0, 2.0);
    EXPECT_EQ(report.leftOut, 1);
    EXPECT_EQ(report.whole.samples, 2);
    EXPECT_EQ(reportText(report).find("inf"), std::string::npos);
    EXPECT_EQ(runNightReport(three, std::nullopt, 2.0).leftOut, 0);
}
