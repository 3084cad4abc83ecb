/*
 * Tests the text form of a recording in both directions: a sample table written as lines, and such
 * lines parsed into replay rows. Writing is strict, with CR LF after each sample, while reading
 * accepts other line ends, blank lines and a missing third column. Anything else is refused with a
 * message that names the line.
 */
#include "tracking_data_file.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;

namespace {

// Reports a parse error as a test failure and returns no rows, so a caller has to assert the size
// before it indexes.
std::vector<ReplayRow> rowsOf(std::string_view text)
{
    auto parsed = parseReplayRows(text);
    if (auto *error = std::get_if<ReplayParseError>(&parsed)) {
        ADD_FAILURE() << error->message;
        return {};
    }
    return std::get<std::vector<ReplayRow>>(parsed);
}

} // namespace

TEST(TrackingDataFile, OneLinePerSampleWithPrintedNumbers)
{
    SampleTable table;
    table.set(1, 1, 0.125f);
    table.set(1, 2, -0.5f);
    table.set(1, 3, 2);
    table.set(2, 1, 0);
    table.set(2, 2, 1.062f);
    table.set(2, 3, 2);
    table.set(3, 1, 9); // beyond the count: not written
    EXPECT_EQ(trackingDataText(table, 2), " .125 -.5  2 \r\n 0  1.062  2 \r\n");
    EXPECT_EQ(trackingDataText(table, 0), "");
}

TEST(TrackingDataFile, NeverReadsBeyondTheTable)
{
    SampleTable table;
    // Asks for five rows more than exist; the count is cut to the table's size, and rows never set
    // are still written.
    const std::string text = trackingDataText(table, SampleTable::Rows + 5);
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), SampleTable::Rows);
}

TEST(TrackingDataFile, TxtExtensionRuleIsCaseSensitive)
{
    EXPECT_EQ(withTxtExtension("run1"), "run1.txt");
    EXPECT_EQ(withTxtExtension("run1.TXT"), "run1.TXT.txt");
    EXPECT_EQ(withTxtExtension("data.txt"), "data.txt");
    EXPECT_EQ(withTxtExtension("/home/a/b.txt"), "/home/a/b.txt");
}

TEST(ReplayRows, ReadsTheXAndYColumns)
{
    // Covers an exponent, an empty line, a line of blanks and a row with only X and Y, under mixed
    // line ends. The two blank lines give no row, which leaves three.
    const auto rows = rowsOf(" .125 -.5  2 \r\n-1.5E-04  0  1 \r\n\r\n 3 4\n   \n");
    ASSERT_EQ(rows.size(), 3u);
    EXPECT_DOUBLE_EQ(rows[0].x, 0.125);
    EXPECT_DOUBLE_EQ(rows[0].y, -0.5);
    EXPECT_DOUBLE_EQ(rows[1].x, -1.5e-4);
    EXPECT_DOUBLE_EQ(rows[2].y, 4);
    EXPECT_TRUE(rowsOf("").empty()); // a recording without a sample
}

TEST(ReplayRows, RejectsWhatIsNotATrackingDataFile)
{
    // Two or three numbers make a row, so one or four are refused. 1E+39 is a valid double but
    // lies above the largest float, about 3.4E+38.
    const std::pair<std::string, std::string> cases[] = {
        {" 1  2  1 \r\nhello world\r\n", "line 2"},
        {" 1 \r\n", "line 1"},
        {" 1 2 3 4 \r\n", "line 1"},
        {" 1 2 x \r\n", "line 1"},
        {"1,2,3\r\n", "line 1"},
        {std::string("\x89PNG\r\n\x1a\n", 8), "line 1"},
        // Beyond a sample's single precision: never an infinity in a readout or a report.
        {" 1 2 1 \r\n 1E+39 2 1 \r\n", "line 2 holds an error beyond what a sample holds"},
        {" 1 -3.5E+38 1 \r\n", "line 1 holds an error beyond"},
    };
    for (const auto &[text, where] : cases) {
        auto parsed = parseReplayRows(text);
        // Must come before std::get, which throws if the parse succeeded.
        ASSERT_TRUE(std::holds_alternative<ReplayParseError>(parsed)) << text;
        EXPECT_NE(std::get<ReplayParseError>(parsed).message.find(where), std::string::npos) << text;
    }
}

TEST(TrackingDataFile, WhatIsWrittenReadsBackAsTheSameSamples)
{
    // Each value is the float nearest to a decimal of at most six digits, so a short printed text
    // can restore it exactly. An arbitrary float may need nine digits.
    const float values[][3] = {{0.125f, -0.5f, 1}, {0, 1.062f, 1}, {-12.345f, 999.999f, 2},
                               {0.001f, -0.001f, 3}, {-1234.5f, 0.062f, 3}};
    SampleTable table;
    int count = 0;
    for (const auto &v : values) {
        ++count;
        for (int column = 1; column <= 3; ++column)
            table.set(count, column, v[column - 1]);
    }
    const std::vector<ReplayRow> rows = rowsOf(trackingDataText(table, count));
    ASSERT_EQ(rows.size(), size_t(count));
    for (int row = 1; row <= count; ++row) {
        // The text is parsed as a double, and the double nearest to 1.062 is not the float nearest
        // to it; narrowing makes the two comparable.
        EXPECT_EQ(float(rows[row - 1].x), table.at(row, SampleTable::XError)) << row;
        EXPECT_EQ(float(rows[row - 1].y), table.at(row, SampleTable::YError)) << row;
    }
}

TEST(ReplayRows, EveryLineEndReadsAlike)
{
    // CR LF as written, LF as on Unix, a lone CR as an old Mac editor writes.
    for (const char *end : {"\r\n", "\n", "\r"}) {
        // The doubled end makes an empty line, which must vanish for a lone CR just as for CR LF.
        const std::string text = std::string(" .125 -.5  1 ") + end + " 0  1.062  2 " + end + end + "-3 4 2" + end;
        const std::vector<ReplayRow> rows = rowsOf(text);
        ASSERT_EQ(rows.size(), 3u) << "line end " << int(end[0]) << " " << int(end[1]);
        EXPECT_DOUBLE_EQ(rows[0].y, -0.5);
        EXPECT_DOUBLE_EQ(rows[1].y, 1.062);
        EXPECT_EQ(rows[1].sequence, 2);
        EXPECT_DOUBLE_EQ(rows[2].x, -3);
    }
    auto parsed = parseReplayRows(" 1 2 1 \r 3 4 1 \rhello\r");
    ASSERT_TRUE(std::holds_alternative<ReplayParseError>(parsed));
    EXPECT_NE(std::get<ReplayParseError>(parsed).message.find("line 3"), std::string::npos);
}
