/*
 * Runs PHD2 guide logs through SectionReader and checks the nights, sections, events and curves
 * that come out, then the text, JSON, SVG and pages made from them. The helpers call the reader in
 * a fixed order: beginFile, feed, endFile, then takeNights for the result. A second route puts
 * GuideLogStream in front of the reader, and its text must equal that of the direct route. Two
 * logs are written out here so that their figures can be worked out by hand; the others are read
 * from files named by macros. The last tests check chart scaling and colours.
 */
#include "guide_log_sections.h"
#include "night_report.h"
#include "numbers.h"
#include "report_html.h"
#include "report_svg.h"
#include "section_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <sstream>

using namespace velmora;

namespace {

// Reads in binary so that CR LF line ends arrive as they stand in the log. A file that cannot be
// opened gives an empty string and no error here.
std::string fileText(const char *path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// The log fed in pieces of `piece` bytes.
std::vector<NightFigures> nightsOf(const std::string &text, std::size_t piece, GuideLogAxes axes = GuideLogAxes::Camera,
                                   SectionScale scale = {})
{
    SectionReader reader(axes, scale);
    reader.beginFile("log");
    // substr shortens the last piece to what is left, and the string_view saves a copy. The piece
    // size must be above zero or the loop would not move on.
    for (std::size_t at = 0; at < text.size(); at += piece)
        reader.feed(std::string_view(text).substr(at, piece));
    reader.endFile();
    return reader.takeNights();
}

// The first section runs over midnight, with two dropped frames in a row and a dither between
// frames. Its dx, dy and raw distance columns hold different numbers, so taking the wrong pair for
// the chosen axes would change the figures. The second section has neither an end line nor a line
// end after its last row.
const char *const TwoSections = "PHD2 version 2.6.13 [Linux], Log version 2.5. Log enabled at 2026-12-15 05:12:30\r\n"
                                "Guiding Begins at 2026-12-15 23:59:00\r\n"
                                "Pixel scale = 2.00 arc-sec/px, Binning = 1\r\n"
                                "Frame,Time,mount,dx,dy,RARawDistance,DECRawDistance\r\n"
                                "1,1.000,\"Mount\",0.5,-0.25,1,2\r\n"
                                "2,2.000,\"DROP\",,,,,\"Star lost - low SNR\"\r\n"
                                "3,3.000,\"DROP\",,,,,\"Star lost - low SNR\"\r\n"
                                "4,4.000,\"Mount\",-0.5,0.75,3,4\r\n"
                                "INFO: DITHER by 1.5, -2.0, new lock pos = 1, 2\r\n"
                                "5,5.500,\"Mount\",0.25,0.25,5,6\r\n"
                                "Guiding Ends at 2026-12-16 00:00:10\r\n"
                                "Guiding Begins at 2026-12-16 20:00:00\r\n"
                                "Frame,Time,mount,dx,dy,RARawDistance,DECRawDistance\r\n"
                                "1,2.000,\"Mount\",1.0,1.0,1,1";

/// The same log read by the guide log stream, which hands the reader its lines and rows (the
/// report's one pass); the notes come after the nights.
std::string nightsThroughStream(const std::string &text, GuideLogAxes axes, SectionScale scale)
{
    SectionReader reader(axes, scale);
    reader.beginFile("log");
    // The stream is given the reader's address, so the reader is declared first and outlives it.
    // The frame callback is empty because the comparison needs just what the reader gathers.
    GuideLogStream stream(axes, [](const GuideLogFrame &) {}, &reader);
    for (std::size_t at = 0; at < text.size(); at += 4096)
        stream.feed(std::string_view(text).substr(at, 4096));
    // The stream finishes before the reader's file ends, so that anything it still hands on falls
    // inside that file.
    stream.finish();
    reader.endFile();
    std::string out = nightsText(reader.takeNights(), FigureNames::of(axes, scale.arcseconds()));
    for (const std::string &note : reader.notes())
        out += note + "\n";
    return out;
}

// The counterpart of nightsThroughStream: the reader gets the whole text in one call and finds the
// lines itself. Figures and notes are joined in the same order there and here, so that the two
// strings can be compared whole.
std::string nightsFromBytes(const std::string &text, GuideLogAxes axes, SectionScale scale)
{
    SectionReader reader(axes, scale);
    reader.beginFile("log");
    reader.feed(text);
    reader.endFile();
    std::string out = nightsText(reader.takeNights(), FigureNames::of(axes, scale.arcseconds()));
    for (const std::string &note : reader.notes())
        out += note + "\n";
    return out;
}

// Rows the two readers of a log take by rules of their own.
const char *const OddRows = "PHD2 version 2.6.13 [Linux], Log version 2.5. Log enabled at 2026-12-15 05:12:30\n"
                            "Guiding Begins at 2026-12-15 22:00:00\n"
                            "Frame,Time,mount,dx,dy,ErrorDesc\n"
                            "1,1.0,\"Mount\",0.5,-0.25,\n"
                            "\"2\",2.0,\"Mount\",0.7,0.1,\n"               // a quoted frame number
                            "3,\"3.0\",\"Mount\",0.2,0.1,\n"               // a quoted time
                            "4,4.0,\"DROP\",,,\"Star lost, low SNR\"\n"
                            "5,x,\"DROP\",,,\n"                             // a drop without its time
                            "1,5.0,\"Mount\",0.1,0.1,\n"                    // a frame number going back
                            "garbage\n"
                            "Guiding Ends\n"                                 // without its time
                            "6,6.0,\"Mount\",0.3,0.3,\n"
                            "Guiding Begins at 2026-12-15 23:00:00\n"
                            "Frame,Time,mount,dx,dy\n"
                            "1,1.0,\"Mount\",0.1,0.2\n"
                            "2,2.0,\"Mount\",0.3,0.4\n"
                            "3,3.0,\"Mount\",0.5";                          // cut short

} // namespace

// Compares four logs in three settings, twelve pairs of output, so that a rule changed in one way
// of reading but not in the other shows up as a difference in the text.
TEST(GuideLogSections, OnePassThroughTheStreamReadsAsTheBytes)
{
    const std::string logs[] = {TwoSections, OddRows, fileText(VELMORA_SAMPLE_GUIDE_LOG),
                                fileText(VELMORA_MULTI_SECTION_LOG)};
    const std::pair<GuideLogAxes, SectionScale> ways[] = {{GuideLogAxes::Camera, {}},
                                                          {GuideLogAxes::RaDec, {SectionScale::Mode::SectionsOwn, 1}},
                                                          {GuideLogAxes::Camera, {SectionScale::Mode::Fixed, 0.7}}};
    for (const std::string &log : logs)
        for (const auto &[axes, scale] : ways) {
            const std::string bytes = nightsFromBytes(log, axes, scale);
            EXPECT_EQ(nightsThroughStream(log, axes, scale), bytes) << log.substr(0, 200);
            // Two empty outputs would also be equal, so this makes sure that sections were really
            // found.
            EXPECT_NE(bytes.find("Guiding section"), std::string::npos);
        }
    // The odd rows: a row that starts with a quote is none, a quoted time is no time, a drop
    // needs its time, a frame number going back is a repeat, and after "Guiding Ends" without
    // its time the section goes on (frames 1 and 6 taken).
    const std::string odd = nightsFromBytes(OddRows, GuideLogAxes::Camera, {});
    // Row times count from the start of the section, so frame 6 at 6.0 s puts the end at 22:00:06.
    // The one drop is frame 4.
    EXPECT_NE(odd.find("2026-12-15 22:00:00 to 22:00:06 (0:00:06), 2 frames, 1 dropped"), std::string::npos) << odd;
    EXPECT_NE(odd.find("2 rows of guide frames could not be read"), std::string::npos) << odd;
    EXPECT_NE(odd.find("1 repeated frame numbers"), std::string::npos) << odd;
    // The last row stops after dx and is not taken as a frame, so the section ends with frame 2 at
    // 2.0 s.
    EXPECT_NE(odd.find("23:00:00 to 23:00:02 (0:00:02), 2 frames"), std::string::npos) << odd;
}

TEST(GuideLogSections, TwoSectionsByHand)
{
    const std::vector<NightFigures> nights = nightsOf(TwoSections, 1 << 20);
    // Ends the test if a night is missing, because the lines below index both.
    ASSERT_EQ(nights.size(), 2u);
    // The first section began before midnight: its night goes by the evening before.
    EXPECT_EQ(nights[0].date, "2026-12-15");
    EXPECT_EQ(nights[1].date, "2026-12-16");
    const SectionFigures &s = nights[0].sections.at(0);
    EXPECT_EQ(logDateTime(s.start), "2026-12-15 23:59:00");
    EXPECT_EQ(logDateTime(s.end), "2026-12-16 00:00:10");
    // One minute up to midnight and ten seconds after it; a difference of clock times without
    // their dates would come out negative.
    EXPECT_EQ(s.seconds(), 70);
    EXPECT_EQ(s.frames, 3);
    EXPECT_EQ(s.drops, 2);
    // X: 0.5, -0.5, 0.25. rms = sqrt((.25 + .25 + .0625) / 3); mean 1/12.
    EXPECT_DOUBLE_EQ(s.a.rms(), std::sqrt(0.5625 / 3));
    // The errors add up to 0.25 over three frames. The deviation divides by 3, not by 2, and comes
    // to about 0.425, below the rms of 0.433 because the mean is taken out.
    const double mean = 0.25 / 3;
    EXPECT_NEAR(s.a.deviation(),
                std::sqrt((std::pow(0.5 - mean, 2) + std::pow(-0.5 - mean, 2) + std::pow(0.25 - mean, 2)) / 3), 1e-15);
    EXPECT_EQ(s.a.peakPlus, 0.5);
    EXPECT_EQ(s.a.peakMinus, -0.5);
    // The steps join frames that were measured, across whatever lies between: 0.5 to -0.5 spans
    // the two drops and gives -1.0, and -0.5 to 0.25 spans the dither and gives 0.75.
    EXPECT_EQ(s.a.stepPlus, 0.75);
    EXPECT_EQ(s.a.stepMinus, -1.0);
    EXPECT_EQ(s.a.pastRms, 0); // 0.5 is not beyond the 0.5 level
    EXPECT_EQ(s.a.pastStep, 1);
    // Y is -0.25, 0.75, 0.25, so one error is beyond 0.5.
    EXPECT_EQ(s.b.pastRms, 1);
    // Y makes two steps, 1.0 and -0.5, and one of them counts, as with X.
    EXPECT_EQ(s.b.pastStep, 1);
    ASSERT_EQ(s.events.size(), 2u);
    // Two drops in a row become one event, which runs from the first drop at 2 s to the last at 3
    // s.
    EXPECT_EQ(eventText(s.events[0]), "star lost (2 frames)");
    EXPECT_EQ(logTimeOfDay(s.events[0].at), "23:59:02");
    EXPECT_EQ(logTimeOfDay(s.events[0].until), "23:59:03");
    EXPECT_EQ(eventText(s.events[1]), "dither by 1.5, -2.0");
    // The dither line has no time of its own and takes that of the row before it, 4.0 s, not the
    // 5.5 s of the row after.
    EXPECT_EQ(logTimeOfDay(s.events[1].at), "23:59:04");

    // The last line has no line end but is whole: read.
    EXPECT_EQ(nights[1].sections.at(0).frames, 1);
    // Without a "Guiding Ends" line the end is the start plus the last row's time, 2.0 s.
    EXPECT_EQ(logDateTime(nights[1].sections[0].end), "2026-12-16 20:00:02");
}

// Single bytes cut inside numbers and between CR and LF, so the reader has to carry an unfinished
// line over from one feed to the next. The text of one large feed is the measure.
TEST(GuideLogSections, PiecesOfAnySizeReadTheSame)
{
    const std::string text = fileText(VELMORA_MULTI_SECTION_LOG);
    const std::string whole = nightsText(nightsOf(text, 1 << 20), FigureNames{});
    for (std::size_t piece : {1u, 2u, 7u, 4096u})
        EXPECT_EQ(nightsText(nightsOf(text, piece), FigureNames{}), whole) << piece;
}

TEST(GuideLogSections, TheWholeFileAgreesWithTheEngine)
{
    // Every section's rms about zero, together, is the whole recording's rms the monitor gives.
    for (GuideLogAxes axes : {GuideLogAxes::Camera, GuideLogAxes::RaDec})
        for (const char *path : {VELMORA_SAMPLE_GUIDE_LOG, VELMORA_MULTI_SECTION_LOG}) {
            const std::string text = fileText(path);
            // std::get throws if the log did not give a Recording, which fails the test before any
            // figure is compared.
            auto recording = std::get<Recording>(recordingFromText(text, axes));
            const NightReport report = runNightReport(recording, std::nullopt, 2.0);
            AxisFigures a, b;
            long frames = 0;
            for (const NightFigures &night : nightsOf(text, 1 << 16, axes)) {
                // Merging has to weigh the nights by their frames; a plain average of their rms
                // values would not match the figure for the whole recording.
                a.merge(night.a);
                b.merge(night.b);
                frames += night.frames;
            }
            EXPECT_EQ(frames, report.whole.samples) << path;
            EXPECT_NEAR(a.rms(), report.whole.x.rms, 1e-12) << path;
            EXPECT_NEAR(b.rms(), report.whole.y.rms, 1e-12) << path;
            // The peaks are compared as floats, the precision the guider's errors arrive in, so
            // digits beyond it do not count.
            EXPECT_EQ(float(a.peakPlus), float(report.whole.x.peakPlus)) << path;
            EXPECT_EQ(float(b.peakMinus), float(report.whole.y.peakMinus)) << path;
        }
}

TEST(GuideLogSections, TheSampleLogsStandardDeviationIsPhd2s)
{
    // The whole-file figures of the shared log, as PHD2 and this monitor show them.
    AxisFigures a, b;
    for (const NightFigures &night : nightsOf(fileText(VELMORA_SAMPLE_GUIDE_LOG), 1 << 16)) {
        a.merge(night.a);
        b.merge(night.b);
    }
    // The pattern writes four places and no leading zero. The squares of rms and deviation differ
    // by the square of the mean, so these figures imply a mean of about 0.03 in size for X and
    // 0.16 for Y.
    EXPECT_EQ(patternFormat(a.rms(), "#.####"), ".4255");
    EXPECT_EQ(patternFormat(a.deviation(), "#.####"), ".4241");
    EXPECT_EQ(patternFormat(b.rms(), "#.####"), ".4782");
    EXPECT_EQ(patternFormat(b.deviation(), "#.####"), ".4512");
}

TEST(GuideLogSections, TheCurveStaysBoundedAndKeepsItsGaps)
{
    TimeCurve curve;
    // A night of one frame a second for ten hours, with a stop of ten minutes in the middle.
    for (int k = 0; k < 36000; ++k) {
        // Sample 17999 is at 17999 s and the next at 18600 s, 601 s later, while the other
        // neighbours are one second apart.
        const double at = k < 18000 ? k : k + 600;
        // The second axis is 3 at every seventh sample and 0 elsewhere, so averaging or skipping
        // samples to save points could lose the 3.
        curve.add(at, float(std::sin(k * 0.01)), float(k % 7 == 0 ? 3 : 0), 1);
    }
    EXPECT_LE(curve.points().size(), TimeCurve::MaxPoints);
    int gaps = 0;
    float largest = 0;
    for (std::size_t k = 0; k < curve.points().size(); ++k) {
        gaps += curve.gapBefore(k);
        largest = std::max(largest, curve.points()[k].bMax);
    }
    // Exactly one: joining points must neither swallow the stop nor make new gaps.
    EXPECT_EQ(gaps, 1);
    EXPECT_EQ(largest, 3.0f); // a merged point keeps its largest error

    // Thousands of sections of a frame or two, and a whole file's nights joined: still bounded.
    TimeCurve many, joined;
    // The last argument changes with each sample, so no two samples share a section, unlike the
    // single long section above.
    for (int k = 0; k < 20000; ++k)
        many.add(k * 30.0, 0.5f, -0.5f, k);
    EXPECT_LE(many.points().size(), TimeCurve::MaxPoints);
    // The same curve is appended three times, 60000 samples' worth, so the bound has to hold for
    // append as well as for add.
    for (int night = 0; night < 3; ++night)
        joined.append(many);
    EXPECT_LE(joined.points().size(), TimeCurve::MaxPoints);
}

TEST(GuideLogSections, RaDecAndArcsecondsNameTheFigures)
{
    const std::string text = fileText(VELMORA_MULTI_SECTION_LOG);
    const auto nights = nightsOf(text, 1 << 20, GuideLogAxes::RaDec, {SectionScale::Mode::SectionsOwn, 1});
    const FigureNames names = FigureNames::of(GuideLogAxes::RaDec, true);
    const std::string words = nightsText(nights, names);
    EXPECT_NE(words.find("RA        Dec"), std::string::npos) << words;
    EXPECT_NE(words.find("errors in arcseconds"), std::string::npos);
    EXPECT_NE(words.find("standard deviation"), std::string::npos);
    // The picture shows one axis, so the name of A has to appear in it, with the unit shortened to
    // "arcsec" where the text says "arcseconds".
    const std::string picture = errorPictureSvg(nights.at(0), names, PictureAxis::A);
    EXPECT_NE(picture.find("RA error (arcsec)"), std::string::npos);
    // The camera name must be gone, not merely joined by the new one.
    EXPECT_EQ(picture.find("X error"), std::string::npos);
    EXPECT_NE(picture.find("Time (log clock)"), std::string::npos);
    EXPECT_NE(picture.find("star lost"), std::string::npos); // in the legend
    // A plain text search, so it also fixes the spacing and "rms" as the first key of the axis
    // object.
    EXPECT_NE(nightsJson(nights, names).find("\"ra\": {\"rms\""), std::string::npos);
}

TEST(GuideLogSections, ThePageStandsAlone)
{
    const auto nights = nightsOf(fileText(VELMORA_MULTI_SECTION_LOG), 1 << 20);
    // The two pages get opposite flags, and both must contain the switch whichever way it is set.
    for (const std::string &page : {nightsPageHtml(nights, FigureNames{}, {{"log"}, true, {}}),
                                    seasonPageHtml(nights, FigureNames{}, {{"logs"}, false, {}}, true)}) {
        // With no script element, src attribute or link element, the page can be opened from a
        // single file, and the switch has to work without a script element.
        EXPECT_EQ(page.find("<script"), std::string::npos);
        EXPECT_EQ(page.find("src="), std::string::npos);
        EXPECT_EQ(page.find("<link"), std::string::npos);
        EXPECT_NE(page.find("name=\"viewport\""), std::string::npos);
        EXPECT_NE(page.find("class=\"switch\""), std::string::npos);
    }
    // The flag set to true here makes the switch start out checked.
    EXPECT_NE(nightsPageHtml(nights, FigureNames{}, {{"log"}, true, {}}).find("class=\"switch\" checked"),
              std::string::npos);
    const std::string season = seasonPageHtml(nights, FigureNames{}, {{"logs"}, false, {}}, true);
    // The season page names a night's page by its date, so whatever writes those pages must use
    // the same form of name.
    EXPECT_NE(season.find("href=\"night-2026-11-03.html\""), std::string::npos);
    EXPECT_NE(season.find("href=\"night-2026-11-04.html\""), std::string::npos);
}

TEST(Chart, HalfHeightsReadAsShortNumbers)
{
    // The result is larger than the input even when that is already round: 2 gives 3 and 0.3 gives
    // 0.4, so a peak stays clear of the edge. An input of 0 gives 1, which keeps the height from
    // being zero.
    const std::pair<double, double> cases[] = {{1.645, 2}, {0.3, 0.4}, {2.289, 3}, {2, 3}, {0.09, 0.1}, {0, 1},
                                               {7.5, 8}, {31, 40}, {0.14, 0.15}, {55, 60}};
    for (const auto &[largest, half] : cases)
        EXPECT_DOUBLE_EQ(niceHalfHeight(largest), half) << largest;
}

TEST(Chart, ThePageAndThePngTakeTheSameDayColours)
{
    const auto nights = nightsOf(fileText(VELMORA_MULTI_SECTION_LOG), 1 << 20);
    const std::string page = nightsPageHtml(nights, FigureNames{}, {{"log"}, false, {}});
    for (const std::string variable : {"--a: #1f5fbf;", "--b: #d9730d;", "--gap: #dfe3ea;", "--card: #f6f7f9;"})
        EXPECT_NE(page.find(variable), std::string::npos) << variable;
    // The page holds the colour as CSS text and dayColour gives it as a number; 1f5fbf on both
    // sides ties them together, so a change of colour has to be made in both.
    EXPECT_EQ(dayColour(Ink::CurveA), 0x1f5fbfu);
}
