/*
 * Checks the PHD2 guide log parser on a real sample log and on small logs built in place, and the
 * step that tells such a log from a tracking data file. The same texts go through three ways in:
 * parseGuideLog() for a whole text, GuideLogStream for one fed in pieces, and recordingFromText()
 * for either format. The whole-text result often serves as the reference for cut, converted or
 * streamed versions of the same text. Several expected numbers belong to the sample and change
 * with it.
 */
#include "phd2_guide_log.h"
#include "recording_file.h"

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

using namespace velmora;

namespace {

// Opened in binary mode so that the line ends arrive as they are in the file. A sample that cannot
// be read gives an empty text, which the size check reports together with the path.
std::string sampleLog()
{
    std::ifstream in(VELMORA_SAMPLE_GUIDE_LOG, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_GT(text.str().size(), 10000u) << VELMORA_SAMPLE_GUIDE_LOG;
    return text.str();
}

// Parses a text that should be a guide log. A refusal is recorded as a failure and an empty log
// returned, so the calling test goes on; tests that expect a refusal call the parser themselves.
GuideLog logOf(std::string_view text, GuideLogAxes axes = GuideLogAxes::Camera)
{
    auto parsed = parseGuideLog(text, axes);
    if (auto *error = std::get_if<GuideLogError>(&parsed)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<GuideLog>(parsed);
}

// Joins the notes so that a test can search for a phrase without knowing which note holds it; the
// same text explains a failed check.
std::string allNotes(const GuideLog &log)
{
    std::string text;
    for (const std::string &note : log.notes)
        text += note + "\n";
    return text;
}

// Seconds since midnight: At(5, 14, 18) is 18000 + 840 + 18 = 18858.
constexpr double At(int h, int m, int s) { return h * 3600.0 + m * 60 + s; }

// A small log in PHD2's shape, with its columns in the order given.
std::string smallLog(const std::string &columns, const std::string &rows, const std::string &version = "2.5")
{
    return "PHD2 version 2.6.13 [Windows], Log version " + version + ". Log enabled at 2026-01-02 23:58:00\r\n"
           "\r\nGuiding Begins at 2026-01-02 23:59:00\r\nPixel scale = 1.53 arc-sec/px, Binning = 1\r\n"
           + columns + "\r\n" + rows + "Guiding Ends at 2026-01-03 00:10:00\r\n";
}

} // namespace

TEST(GuideLog, ReadsTheRealSampleFrameByFrame)
{
    const GuideLog log = logOf(sampleLog());
    EXPECT_EQ(log.version, "2.5");
    EXPECT_TRUE(log.notes.empty()) << allNotes(log);

    // Four guiding sections; the calibration before the first and the second is not one.
    ASSERT_EQ(log.sections.size(), 4u);
    // The frames add up to 119 + 117 + 6 + 75 = 317, the size of log.frames, and the drops to 184,
    // the number in the summary checked further down.
    const int frames[] = {119, 117, 6, 75};
    const int drops[] = {95, 0, 7, 82};
    const char *begins[] = {"2026-12-15 05:14:18", "2026-12-15 05:19:29", "2026-12-15 05:23:13", "2026-12-15 05:24:17"};
    for (int k = 0; k < 4; ++k) {
        EXPECT_EQ(log.sections[k].frames, frames[k]) << k;
        EXPECT_EQ(log.sections[k].drops, drops[k]) << k;
        EXPECT_EQ(log.sections[k].begins, begins[k]) << k;
        EXPECT_FALSE(log.sections[k].pixelScale) << k; // "Pixel scale = unspecified"
    }
    ASSERT_EQ(log.frames.size(), 317u);

    // First row: 1,1.100,"Mount",-0.431,-0.641,...; frame 3 is a DROP and gives nothing.
    const GuideLogFrame &first = log.frames.front();
    EXPECT_EQ(first.frame, 1);
    EXPECT_EQ(first.section, 1);
    // A frame's time is its section's start plus the Time column: 18858 + 1.1 = 18859.1 seconds.
    EXPECT_DOUBLE_EQ(first.seconds, At(5, 14, 18) + 1.100);
    EXPECT_DOUBLE_EQ(first.x, -0.431);
    EXPECT_DOUBLE_EQ(first.y, -0.641);
    // The third entry is frame 4, because the dropped frame 3 left no entry: an index into
    // log.frames is not a frame number.
    EXPECT_EQ(log.frames[2].frame, 4);
    EXPECT_DOUBLE_EQ(log.frames[2].x, 0.015);

    // Last row: 156,178.042,"Mount",-0.127,-1.645 in the section begun at 05:24:17.
    const GuideLogFrame &last = log.frames.back();
    // Frame numbers count dropped frames too, which is how a section of 75 frames can reach 156.
    EXPECT_EQ(last.frame, 156);
    EXPECT_EQ(last.section, 4);
    EXPECT_DOUBLE_EQ(last.seconds, At(5, 24, 17) + 178.042);
    EXPECT_DOUBLE_EQ(last.y, -1.645);

    // The times must rise across sections as well. Had they been counted from the start of their
    // own section, they would fall back at the first frame of the next one.
    for (std::size_t k = 1; k < log.frames.size(); ++k)
        EXPECT_GT(log.frames[k].seconds, log.frames[k - 1].seconds) << k;
}

// The same rows give the same 317 frames, with the numbers taken from another pair of columns.
TEST(GuideLog, RaDecAxesTakeTheRawDistanceColumns)
{
    const GuideLog log = logOf(sampleLog(), GuideLogAxes::RaDec);
    ASSERT_EQ(log.frames.size(), 317u);
    EXPECT_DOUBLE_EQ(log.frames.front().x, 0.567);
    EXPECT_DOUBLE_EQ(log.frames.front().y, -0.543);
    EXPECT_DOUBLE_EQ(log.frames.back().x, 0.504);
    EXPECT_DOUBLE_EQ(log.frames.back().y, -1.604);
}

TEST(GuideLog, ALogCutAnywhereGivesTheFramesBeforeTheCut)
{
    const std::string full = sampleLog();
    const GuideLog whole = logOf(full);
    // Steps of 53 bytes make the cuts land at different places within a line: inside numbers,
    // between fields and around line ends.
    for (std::size_t cut = 0; cut < full.size(); cut += 53) {
        // Too short a start is no guide log yet, and gives no frames.
        auto parsed = parseGuideLog(std::string_view(full).substr(0, cut), GuideLogAxes::Camera);
        // A refused start counts as a log without frames, for which the loop below has nothing to
        // compare.
        const GuideLog part = std::holds_alternative<GuideLog>(parsed) ? std::get<GuideLog>(parsed) : GuideLog{};
        ASSERT_LE(part.frames.size(), whole.frames.size()) << cut;
        for (std::size_t k = 0; k < part.frames.size(); ++k) {
            // The frames of a cut log must be the first ones of the whole log, with equal values.
            // A number cut short and still accepted, such as -1.6 for -1.645, would fail here.
            ASSERT_EQ(part.frames[k].x, whole.frames[k].x) << "cut at " << cut << ", frame " << k;
            ASSERT_EQ(part.frames[k].y, whole.frames[k].y) << "cut at " << cut << ", frame " << k;
            ASSERT_EQ(part.frames[k].seconds, whole.frames[k].seconds) << "cut at " << cut << ", frame " << k;
        }
    }

    // Cut inside the last row's dy: that row is left out, and the log says why.
    const std::size_t inDy = full.rfind("-1.645") + 3;
    const GuideLog cut = logOf(std::string_view(full).substr(0, inDy));
    EXPECT_EQ(cut.frames.size(), 316u);
    EXPECT_NE(allNotes(cut).find("ends in the middle of a line"), std::string::npos) << allNotes(cut);
}

/// `text` with every line end (CR LF or LF) replaced by `end`.
std::string withLineEnds(const std::string &text, const std::string &end)
{
    std::string out;
    for (std::size_t k = 0; k < text.size(); ++k) {
        // The CR of a CR LF pair is dropped and its LF then replaced, so the pair gives one line
        // end and not two. A CR that stands alone is copied unchanged.
        if (text[k] == '\r' && k + 1 < text.size() && text[k + 1] == '\n')
            continue;
        out += text[k] == '\n' ? end : std::string(1, text[k]);
    }
    return out;
}

TEST(GuideLog, EveryLineEndReadsAlike)
{
    const std::string original = sampleLog();
    const GuideLog whole = logOf(original);
    ASSERT_EQ(whole.frames.size(), 317u);
    // With "\r" the text has no LF left, so a parser that waited for one would see a single long
    // line.
    for (const std::string end : {"\r\n", "\n", "\r"}) {
        const std::string text = withLineEnds(original, end);
        const GuideLog log = logOf(text);
        EXPECT_EQ(log.version, "2.5");
        EXPECT_EQ(log.sections.size(), whole.sections.size());
        ASSERT_EQ(log.frames.size(), whole.frames.size()) << allNotes(log);
        for (std::size_t k = 0; k < log.frames.size(); ++k) {
            ASSERT_EQ(log.frames[k].x, whole.frames[k].x) << k;
            ASSERT_EQ(log.frames[k].seconds, whole.frames[k].seconds) << k;
        }
        EXPECT_TRUE(log.notes.empty()) << allNotes(log);

        // The same last line cut short, and the same file told apart from a tracking data file.
        const GuideLog cut = logOf(std::string_view(text).substr(0, text.rfind("-1.645") + 3));
        EXPECT_EQ(cut.frames.size(), 316u);
        EXPECT_NE(allNotes(cut).find("ends in the middle of a line"), std::string::npos) << allNotes(cut);
        // The format is recognised from the text too, so this path must cope with the three line
        // ends by itself.
        auto read = recordingFromText(text, GuideLogAxes::Camera);
        ASSERT_TRUE(std::holds_alternative<Recording>(read));
        EXPECT_EQ(std::get<Recording>(read).samples.size(), 317u);
    }
}

TEST(GuideLog, AByteOrderMarkOrNulBeforeTheFirstLineKeepsTheVersion)
{
    const std::string log = smallLog("Frame,Time,mount,dx,dy", "1,1.0,\"Mount\",0.1,0.2\r\n");
    // The NULs are built by count because a string made from the literal "\0" would be empty. The
    // last case puts a NUL behind the byte order mark, so skipping just one kind of prefix is not
    // enough.
    for (const std::string &before : {std::string("\xEF\xBB\xBF"), std::string(1, '\0'), std::string(5, '\0'),
                                      std::string("\xEF\xBB\xBF") + '\0'}) {
        const GuideLog read = logOf(before + log);
        // The version stands in the first line, so bytes left in front of it would cost the
        // version or add a note about it.
        EXPECT_EQ(read.version, "2.5");
        EXPECT_TRUE(read.notes.empty()) << allNotes(read);
        EXPECT_EQ(read.frames.size(), 1u);
        auto recording = recordingFromText(before + log, GuideLogAxes::Camera);
        ASSERT_TRUE(std::holds_alternative<Recording>(recording));
        EXPECT_EQ(std::get<Recording>(recording).summary.rfind("PHD2 guide log (log version 2.5): 1 guiding section", 0), 0u)
            << std::get<Recording>(recording).summary;
    }
}

TEST(GuideLog, ColumnsAreFoundByTheirNames)
{
    // The sample's columns in another order, CR LF line ends, a quoted reason with a comma.
    const std::string log = smallLog("mount,DECRawDistance,Frame,dy,SNR,Time,RARawDistance,dx",
                                     "\"Mount\",-0.5,1,0.25,20.1,1.5,0.75,-0.125\r\n"
                                     "INFO: SETTLING STATE CHANGE, Settling started\r\n"
                                     "\"DROP\",,2,,0.00,2.5,,,\"Star lost, low HFD\"\r\n"
                                     "\"Mount\",0.5,3,-0.25,19.0,65.25,-0.75,0.125\r\n");
    const GuideLog camera = logOf(log);
    // Of the four rows, the INFO line and the DROP give no frame.
    ASSERT_EQ(camera.frames.size(), 2u) << allNotes(camera);
    // The quoted reason is a ninth field behind eight named columns, and its comma must not split
    // it. The row counts as a drop and not as one that could not be read.
    EXPECT_EQ(camera.sections.front().drops, 1);
    // dx is the last column here and dy the fourth, so a parser that went by position would pick
    // up other numbers.
    EXPECT_DOUBLE_EQ(camera.frames[0].x, -0.125);
    EXPECT_DOUBLE_EQ(camera.frames[0].y, 0.25);
    EXPECT_DOUBLE_EQ(camera.frames[0].seconds, At(23, 59, 0) + 1.5);
    // Past midnight the clock keeps counting from the first section's day.
    EXPECT_DOUBLE_EQ(camera.frames[1].seconds, At(23, 59, 0) + 65.25);
    EXPECT_GT(camera.frames[1].seconds, 86400.0);
    EXPECT_EQ(camera.sections.front().pixelScale, 1.53);

    const GuideLog radec = logOf(log, GuideLogAxes::RaDec);
    ASSERT_EQ(radec.frames.size(), 2u);
    EXPECT_DOUBLE_EQ(radec.frames[1].x, -0.75);
    EXPECT_DOUBLE_EQ(radec.frames[1].y, 0.5);
}

TEST(GuideLog, OddLogsAreReadWithNotes)
{
    const std::string columns = "Frame,Time,mount,dx,dy";
    // A text, the number of frames it must give and a phrase its notes must hold. Unreadable rows
    // cost themselves and not the log: in the second case "zero" is no number and row 3 lacks its
    // dy, which leaves one frame and two skipped rows.
    const struct {
        std::string text;
        std::size_t frames;
        std::string note; ///< a part of a note, or empty for none
    } cases[] = {
        {smallLog(columns, "1,1.0,\"Mount\",0.1,0.2\r\n", "3.1"), 1, "log version 3.1 is not 2.5"},
        {smallLog(columns, "1,1.0,\"Mount\",0.1,0.2\r\n2,2.0,\"Mount\",zero,0.2\r\n3,3.0,\"Mount\",0.3\r\n"), 1,
         "2 rows of guide frames could not be read"},
        // Frame numbers that are no count: read as unreadable rows, never cast into an integer.
        {smallLog(columns, "1e300,1.0,\"Mount\",0.1,0.2\r\n-3,2.0,\"Mount\",0.1,0.2\r\n2.5,3.0,\"Mount\",0.1,0.2\r\n"
                           "4,4.0,\"Mount\",0.1,0.2\r\n"),
         1, "3 rows of guide frames could not be read"},
        {smallLog(columns, "1,1.0,\"Mount\",0.1,0.2\r\n1,1.0,\"Mount\",0.1,0.2\r\n"), 1, "repeated frame numbers"},
        // Numbers beyond what a single-precision sample holds: unreadable rows, never infinities.
        {smallLog(columns, "1,1.0,\"Mount\",1e39,0.2\r\n2,2.0,\"Mount\",0.1,-3.5e38\r\n3,1e308,\"Mount\",0.1,0.2\r\n"
                           "4,-1e308,\"Mount\",0.1,0.2\r\n5,5.0,\"Mount\",3.4e38,-3.4e38\r\n"),
         1, "4 rows of guide frames could not be read and were skipped (first at line 6)"},
        {smallLog("Frame,Time,mount,RARawDistance,DECRawDistance", "1,1.0,\"Mount\",0.1,0.2\r\n"), 0,
         "lacks the Frame, Time, mount, dx or dy column"},
        {"Guiding Begins at yesterday\nFrame,Time,mount,dx,dy\n1,1.0,\"Mount\",0.1,0.2\n", 0,
         "no readable start date and time"},
        // Calibration only: a guide log, with no guide frames.
        {"PHD2 version 2.6.13, Log version 2.5. Log enabled at 2026-12-15 05:12:30\n"
         "Calibration Begins at 2026-12-15 05:13:31\nDirection,Step,dx,dy,x,y,Dist\nWest,0,0.000,0.000,337.976,447.025,0.000\n",
         0, ""},
    };
    // Single precision ends near 3.403e38. In the case about that limit 1e39 and -3.5e38 lie
    // beyond it and the times of ±1e308 are refused as well, while the ±3.4e38 of row 5 still fit
    // and give the one frame.
    for (const auto &c : cases) {
        // The axes are the camera's by default, so the log that has just the RARawDistance and
        // DECRawDistance columns lacks what is needed and gives no frame.
        const GuideLog log = logOf(c.text);
        EXPECT_EQ(log.frames.size(), c.frames) << c.text;
        // An empty phrase needs its own branch: searching for it would succeed in any text, and
        // the check would no longer demand that there are no notes.
        if (c.note.empty())
            EXPECT_TRUE(log.notes.empty()) << allNotes(log);
        else
            EXPECT_NE(allNotes(log).find(c.note), std::string::npos) << allNotes(log);
    }
}

TEST(RecordingFile, TellsTheTwoFormatsApartAndRefusesOthers)
{
    auto log = recordingFromText(sampleLog(), GuideLogAxes::Camera);
    ASSERT_TRUE(std::holds_alternative<Recording>(log));
    const Recording &night = std::get<Recording>(log);
    EXPECT_TRUE(night.timed());
    EXPECT_EQ(night.samples.size(), 317u);
    // The summary adds up the four sections: 317 frames, and 95 + 0 + 7 + 82 = 184 dropped.
    EXPECT_EQ(night.summary, "PHD2 guide log (log version 2.5): 4 guiding sections, 317 frames with numbers, 184 dropped");
    EXPECT_FALSE(night.pixelScale);
    EXPECT_NE(night.noPixelScale.find("does not state its pixel scale"), std::string::npos);

    // A tracking data row holds two measurements and a sequence number, parted by any run of
    // spaces; a number may start with its decimal point. The second row's sequence is 2.
    auto rows = recordingFromText(" .5 -.25  1 \r\n .25  0  2 \r\n", GuideLogAxes::Camera);
    ASSERT_TRUE(std::holds_alternative<Recording>(rows));
    EXPECT_FALSE(std::get<Recording>(rows).timed());
    EXPECT_EQ(std::get<Recording>(rows).samples[1].sequence, 2);

    // Texts that come close to a known format: rows of a guide log with no heading before them,
    // and a line that names a PHD2 version but does not begin with it. The binary one needs its
    // length of 16, as it holds NULs at which a plain literal would end.
    const std::string foreign[] = {
        // PHD2's event stream is not its guide log.
        R"({"Event":"Version","Timestamp":1797311551.344,"Host":"vm","Inst":1,"PHDVersion":"2.6.13"})" "\n",
        "Frame,Time,mount,dx,dy\n1,1.0,\"Mount\",0.1,0.2\n",
        std::string("\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16),
        "00:00:01.234 00.000 1234 PHD2 version 2.6.13 debug log\n",
    };
    for (const std::string &text : foreign) {
        auto read = recordingFromText(text, GuideLogAxes::Camera);
        // The start of the message is compared; what follows it may differ from one text to
        // another.
        ASSERT_TRUE(std::holds_alternative<std::string>(read)) << text;
        EXPECT_EQ(std::get<std::string>(read).rfind("it is neither a PHD2 guide log nor a tracking data file", 0), 0u)
            << std::get<std::string>(read);
    }
}

// One log is built from several sections that differ in their scale alone, so the outcome depends
// on nothing else.
TEST(RecordingFile, APixelScaleOnlyWhenEverySectionStatesTheSame)
{
    const std::string section = "Guiding Begins at 2026-01-02 22:00:00\nPixel scale = %s, Binning = 1\n"
                                "Frame,Time,mount,dx,dy\n1,1.0,\"Mount\",0.1,0.2\nGuiding Ends\n";
    // Puts one scale into each copy of the section, in place of the two characters "%s". std::get
    // throws when the text is refused, which fails the test at that point.
    const auto with = [&section](std::initializer_list<const char *> scales) {
        std::string text = "PHD2 version 2.6.13, Log version 2.5.\n";
        for (const char *scale : scales) {
            std::string s = section;
            s.replace(s.find("%s"), 2, scale);
            text += s;
        }
        return std::get<Recording>(recordingFromText(text, GuideLogAxes::Camera));
    };
    EXPECT_EQ(with({"1.53 arc-sec/px", "1.53 arc-sec/px"}).pixelScale, 1.53);
    // 1.53 and 3.06 disagree, so there is no scale and the reason names both. In the last check a
    // section that states none has the same effect as one that disagrees.
    const Recording mixed = with({"1.53 arc-sec/px", "3.06 arc-sec/px"});
    EXPECT_FALSE(mixed.pixelScale);
    EXPECT_EQ(mixed.noPixelScale, "the log states more than one pixel scale (1.53 and 3.06 arc-sec/px)");
    EXPECT_FALSE(with({"1.53 arc-sec/px", "unspecified"}).pixelScale);
}

// Feeds each text in pieces of several sizes and compares the outcome with a parse of the whole:
// version, notes, sections and the frames in their order.
TEST(GuideLog, AStreamInPiecesOfAnySizeReadsAsTheWholeText)
{
    const std::string sample = sampleLog();
    const std::string columns = "Frame,Time,mount,dx,dy";
    const std::string texts[] = {
        sample,
        withLineEnds(sample, "\n"),
        withLineEnds(sample, "\r"),
        std::string("\xEF\xBB\xBF") + '\0' + sample,
        sample.substr(0, sample.rfind("-1.645") + 3), // the last line cut short
        // Frame numbers out of order and repeated: each number gives one sample.
        smallLog(columns, "5,1.0,\"Mount\",0.1,0.2\r\n3,2.0,\"Mount\",0.3,0.2\r\n4,3.0,\"Mount\",0.1,0.2\r\n"
                          "3,4.0,\"Mount\",0.1,0.2\r\n6,5.0,\"Mount\",0.1,0.2\r\n2,6.0,\"Mount\",0.5,0.2\r\n"
                          "5,7.0,\"Mount\",0.1,0.2\r\n1,8.0,\"Mount\",0.7,0.2\r\n"),
    };
    for (const std::string &text : texts) {
        const GuideLog whole = logOf(text);
        // Pieces of one byte part each CR from its LF and split the byte order mark, so the stream
        // must carry such state from one call to the next. At 4096 bytes a piece holds many lines.
        for (const std::size_t piece : {std::size_t(1), std::size_t(2), std::size_t(3), std::size_t(7), std::size_t(4096)}) {
            std::vector<GuideLogFrame> frames;
            // Frames leave through this callback as they are read, which is why the log from
            // finish() holds sections and notes but no frames.
            GuideLogStream stream(GuideLogAxes::Camera, [&frames](const GuideLogFrame &f) { frames.push_back(f); });
            // substr() shortens the last piece when fewer bytes are left.
            for (std::size_t at = 0; at < text.size(); at += piece)
                stream.feed(std::string_view(text).substr(at, piece));
            EXPECT_TRUE(stream.looksLikeGuideLog());
            // Read before finish(), while the stream can still be asked for its own count; it must
            // equal the calls made to the callback so far.
            EXPECT_EQ(stream.frames(), frames.size());
            const GuideLog streamed = stream.finish();
            EXPECT_TRUE(streamed.frames.empty());
            EXPECT_EQ(streamed.version, whole.version);
            // The notes must match word for word, including the one about the last line in the
            // text that is cut short.
            EXPECT_EQ(allNotes(streamed), allNotes(whole)) << "pieces of " << piece;
            ASSERT_EQ(streamed.sections.size(), whole.sections.size());
            for (std::size_t k = 0; k < whole.sections.size(); ++k) {
                EXPECT_EQ(streamed.sections[k].begins, whole.sections[k].begins);
                EXPECT_EQ(streamed.sections[k].frames, whole.sections[k].frames);
                EXPECT_EQ(streamed.sections[k].drops, whole.sections[k].drops);
                EXPECT_EQ(streamed.sections[k].pixelScale, whole.sections[k].pixelScale);
            }
            ASSERT_EQ(frames.size(), whole.frames.size()) << "pieces of " << piece;
            for (std::size_t k = 0; k < frames.size(); ++k) {
                ASSERT_EQ(frames[k].frame, whole.frames[k].frame) << k;
                ASSERT_EQ(frames[k].seconds, whole.frames[k].seconds) << k;
                ASSERT_EQ(frames[k].x, whole.frames[k].x) << k;
                ASSERT_EQ(frames[k].y, whole.frames[k].y) << k;
                ASSERT_EQ(frames[k].section, whole.frames[k].section) << k;
            }
        }
    }
    // The repeated numbers of the last text: 5, 3, 4, 6, 2, 1 once each; 3 and 5 again.
    const GuideLog repeated = logOf(texts[5]);
    std::vector<long> numbers;
    for (const GuideLogFrame &f : repeated.frames)
        numbers.push_back(f.frame);
    // The first row with a number is kept, and the order is that of the file and not of the
    // numbers. Eight rows with 3 and 5 repeated leave six frames and a note of two.
    EXPECT_EQ(numbers, (std::vector<long>{5, 3, 4, 6, 2, 1}));
    EXPECT_NE(allNotes(repeated).find("2 repeated frame numbers"), std::string::npos) << allNotes(repeated);
}
