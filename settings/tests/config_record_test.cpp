/*
 * Pins down the settings-file text from both sides: what is written for a record, and what is read
 * from tidy, loose, short or faulty content. A whole group is 19 fields: eleven texts, two
 * switches and six graph numbers. The start-up record and its line are shared by several tests and
 * must change together.
 */
#include "config_record.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {
ConfigRecord startUpRecord()
{
    // The switches and graph values keep ConfigRecord's initial values, which StartUpLine shows as
    // 0 0 and then 300 2 1 twice.
    ConfigRecord r;
    r.boxes = {"10", "5", "-0.8", "0.8", "5", "200", "0.5", "-0.8", "0.8", "0.5", "1"};
    return r;
}
// Texts stand one space apart, printed numbers two, and one space precedes the line end.
const char *const StartUpLine = "10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1  0  0  300  2  1  300  2  1 \r\n";
} // namespace

TEST(ConfigRecord, WritesTheStartUpRecord)
{
    EXPECT_EQ(formatConfigRecord(startUpRecord()), StartUpLine);
}

TEST(ConfigRecord, WritesTextFieldsAsTypedAndNumbersPrinted)
{
    ConfigRecord r = startUpRecord();
    r.boxes[CfgArcsecPix] = "1.50";
    r.scale_pix = 1;
    // As a printed number 0.5 loses its leading zero and becomes .5, while the box text "0.5"
    // stays as typed.
    r.graph = {1000, 0.5, 1, 300, 2.5, 12};
    EXPECT_EQ(formatConfigRecord(r), "10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1.50  1  0  1000  .5  1  300  2.5  12 \r\n");
}

TEST(ConfigRecord, ReadsBackWhatItWrote)
{
    const ConfigRead read = parseConfigRecord(StartUpLine);
    ASSERT_TRUE(read.hasGroup);
    EXPECT_EQ(read.boxes, startUpRecord().boxes);
    EXPECT_EQ(read.scale_pix, 0);
    EXPECT_EQ(read.enable_abort, 0);
    for (size_t k = 0; k < 6; ++k)
        EXPECT_EQ(read.graph[k], startUpRecord().graph[k]);
}

TEST(ConfigRecord, LastWholeGroupDecidesAndSeparatorsAreLoose)
{
    // These 19 fields form the second whole group; the trailing 1 2 3 is too short to count as a
    // third. Commas, tabs and line ends all separate fields, even inside a group. 0.50, +0.5 and
    // .5 all become "0.5", and abc becomes "0".
    const std::string second = "20,6\t-0.5 0.50 +0.5\r\n.5 abc 7 8 9 10 1 1 500 3 2 400 4 3";
    const ConfigRead read = parseConfigRecord(std::string(StartUpLine) + second + "\r\n  \r\n 1 2 3");
    ASSERT_TRUE(read.hasGroup);
    EXPECT_EQ(read.boxes, (std::array<std::string, 11>{"20", "6", "-0.5", "0.5", "0.5", "0.5", "0", "7", "8",
                                                       "9", "10"}));
    EXPECT_EQ(read.scale_pix, 1);
    EXPECT_EQ(read.enable_abort, 1);
    EXPECT_EQ(read.graph[0], 500);
    EXPECT_EQ(read.graph[5], 3);
}

TEST(ConfigRecord, NoWholeGroup)
{
    for (const char *content : {"", " \r\n\t,", "10 5 -0.8"}) {
        const ConfigRead read = parseConfigRecord(content);
        EXPECT_FALSE(read.hasGroup) << content;
        EXPECT_EQ(read.boxes[0], "0");
        EXPECT_EQ(read.scale_pix, 0);
        EXPECT_FALSE(read.graph[0].has_value());
    }
}

TEST(ConfigRecord, GraphFieldWithoutLeadingNumberIsLeftOut)
{
    // The graph fields are x 2 abc 300 -1 .5, so entries 0 and 2 stay empty while the group still
    // counts as whole.
    const ConfigRead read = parseConfigRecord("1 2 3 4 5 6 7 8 9 10 11 1 2 x 2 abc 300 -1 .5");
    ASSERT_TRUE(read.hasGroup);
    EXPECT_FALSE(read.graph[0].has_value());
    EXPECT_FALSE(read.graph[2].has_value());
    EXPECT_EQ(read.graph[1], 2);
    EXPECT_EQ(read.graph[4], -1);
    EXPECT_EQ(read.graph[5], 0.5);
}

TEST(ConfigRecord, KeepsTheLastGroupsFieldsAsWritten)
{
    // fields keeps the raw "x", which lets fillFromConfig report it as not a number.
    const ConfigRead read = parseConfigRecord(std::string(StartUpLine) + "1 2 3 4 5 6 7 8 9 10 1.50 x 0 1 2 3 4 5 +6\r\n");
    EXPECT_EQ(read.fields[0], "1");
    EXPECT_EQ(read.fields[10], "1.50");
    EXPECT_EQ(read.fields[11], "x");
    EXPECT_EQ(read.fields[18], "+6");
}

TEST(ConfigRecord, TextIsNoControlCharacterButTabAndLineEnds)
{
    EXPECT_TRUE(isPlainText(StartUpLine));
    EXPECT_TRUE(isPlainText("10\t5,-0.8\r\n\xef\xbb\xbf")); // other encodings' bytes are text too
    EXPECT_TRUE(isPlainText(""));
    // Appending to a std::string keeps the '\0' inside the tested text instead of ending it there.
    for (const char c : {'\0', '\x01', '\x1b', '\x7f'})
        EXPECT_FALSE(isPlainText(std::string("10 5") + c + "\r\n")) << int(c);
}
