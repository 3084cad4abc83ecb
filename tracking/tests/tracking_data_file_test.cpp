#include "tracking_data_file.h"

#include <gtest/gtest.h>

using namespace velmora;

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
