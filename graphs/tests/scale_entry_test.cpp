/*
 * Runs single typed entries for the scale settings through checkScaleEntry and compares the
 * resulting message, box text and scale with expected values. The table of cases feeds one
 * parameterised test: each case supplies the scale beforehand, the check may change a copy of it,
 * and the copy is then compared with the scale expected afterwards. A separate test feeds the box
 * text from one check into the next, so there the order of the calls matters.
 */
#include "scale_entry.h"

#include <gtest/gtest.h>

#include <ostream>

namespace velmora {
namespace {

const ScaleMessage NeedANumber{"Please enter a number", "Need a Number"};
const ScaleMessage WidthRange{"Please enter a number between 0 and 15000", "Need an entry"};
const ScaleMessage HeightRange{"Please enter a number between 0.01 and 100", "Need an entry"};
// The space after the number is part of the expected text: startRange("57") ends in "between 1 and
// 57 ".
ScaleMessage startRange(const char *last) { return {std::string("Please enter a number between 1 and ") + last + " ", "Need an entry"}; }

struct EntryCase {
    const char *what;
    Graph graph;
    ScaleField field;
    const char *text;
    int sampleCount;
    GraphScale before;
    std::optional<ScaleMessage> message;
    // Empty when the check leaves the box as typed, as for an accepted height; otherwise the text
    // to put in it.
    std::optional<std::string> boxText;
    GraphScale after;
};

// GoogleTest prints a parameter through this operator, so a failing case is reported by its
// description.
std::ostream &operator<<(std::ostream &out, const EntryCase &c) { return out << c.what; }

class ScaleEntry : public testing::TestWithParam<EntryCase> {};

TEST_P(ScaleEntry, ChecksAndCommitsAsItsDialogDoes)
{
    const EntryCase &c = GetParam();
    // The parameter is const and the check may write to the scale, so it works on a copy.
    GraphScale scale = c.before;
    const ScaleCheck check = checkScaleEntry(c.graph, c.field, c.text, scale, c.sampleCount);
    EXPECT_EQ(check.message, c.message);
    EXPECT_EQ(check.boxText, c.boxText);
    // All three fields are compared, so a value committed to the wrong setting fails too.
    EXPECT_EQ(scale.width, c.after.width);
    EXPECT_EQ(scale.height, c.after.height);
    EXPECT_EQ(scale.start, c.after.start);
}

constexpr Graph X = Graph::X, Y = Graph::Y;
constexpr ScaleField W = ScaleField::Width, H = ScaleField::Height, S = ScaleField::Start;
// Width 300, height 2, start 1: three different values, so a refilled box shows which setting its
// text came from.
const GraphScale Usual{300, 2, 1};
const std::nullopt_t None = std::nullopt;

// For an accepted 300.7 the box reads "300" in both dialogs, but only Y stores it. Those two rows
// start from width 500 instead of 300, because otherwise a stored 300 would look the same as an
// untouched setting.
INSTANTIATE_TEST_SUITE_P(Graphs, ScaleEntry, testing::Values(
    // Not a number: message, the setting's text back, nothing committed.
    EntryCase{"X width abc", X, W, "abc", 57, Usual, NeedANumber, "300", Usual},
    EntryCase{"Y height empty", Y, H, "", 57, Usual, NeedANumber, "2", Usual},
    EntryCase{"Y start 12abc", Y, S, "12abc", 57, Usual, NeedANumber, "1", Usual},
    EntryCase{"X height blanks", X, H, "   ", 57, Usual, NeedANumber, "2", Usual},

    // Width: 1 to 15000; X keeps the setting, Y commits the whole part.
    EntryCase{"X width 0.5", X, W, "0.5", 57, Usual, WidthRange, "300", Usual},
    EntryCase{"Y width 15000.5", Y, W, "15000.5", 57, Usual, WidthRange, "300", Usual},
    EntryCase{"X width 1", X, W, "1", 57, Usual, None, "1", Usual},
    EntryCase{"X width 15000", X, W, "15000", 57, Usual, None, "15000", Usual},
    EntryCase{"X width 300.7", X, W, "300.7", 57, {500, 2, 1}, None, "300", {500, 2, 1}},
    EntryCase{"Y width 300.7", Y, W, "300.7", 57, {500, 2, 1}, None, "300", {300, 2, 1}},
    EntryCase{"Y width with blanks and exponent", Y, W, " 1e3 ", 57, Usual, None, "1000", {1000, 2, 1}},
    EntryCase{"Y width rejected, fractional setting rounded down", Y, W, "0", 57, {300.5, 2, 1}, WidthRange,
              "300", {300, 2, 1}},

    // Height: 0.01 to 100, committed as entered in both dialogs; the box keeps its text.
    EntryCase{"X height 0.009", X, H, "0.009", 57, Usual, HeightRange, "2", Usual},
    EntryCase{"Y height 100.5", Y, H, "100.5", 57, Usual, HeightRange, "2", Usual},
    EntryCase{"X height 0.01", X, H, "0.01", 57, Usual, None, None, {300, 0.01, 1}},
    EntryCase{"Y height 2.5", Y, H, "2.5", 57, Usual, None, None, {300, 2.5, 1}},
    EntryCase{"X height 100", X, H, "100", 57, Usual, None, None, {300, 100, 1}},

    // Starting point: 1 to the sample count, with the count in the message.
    EntryCase{"X start 0 of 57", X, S, "0", 57, Usual, startRange("57"), "1", Usual},
    EntryCase{"Y start 58 of 57", Y, S, "58", 57, {300, 2, 5}, startRange("57"), "5", {300, 2, 5}},
    EntryCase{"X start 12.9", X, S, "12.9", 57, Usual, None, "12", Usual},
    EntryCase{"Y start 12.9", Y, S, "12.9", 57, Usual, None, "12", {300, 2, 12}},
    EntryCase{"Y start 57 of 57", Y, S, "57", 57, Usual, None, "57", {300, 2, 57}},
    EntryCase{"X start with no samples", X, S, "1", 0, Usual, startRange("0"), "1", Usual},
    EntryCase{"Y start with no samples keeps its setting", Y, S, "3", 0, {300, 2, 7}, startRange("0"), "7",
              {300, 2, 7}}));

TEST(ScaleEntryTwice, SecondRunOfAnAcceptedOrRefilledEntryIsSilent)
{
    GraphScale scale{300, 2, 1};
    const ScaleCheck first = checkScaleEntry(Graph::Y, ScaleField::Width, "abc", scale, 57);
    ASSERT_TRUE(first.message);
    // The refused "abc" puts the setting back as "300", which is in range, so checking that text
    // again gives no message.
    const ScaleCheck second = checkScaleEntry(Graph::Y, ScaleField::Width, *first.boxText, scale, 57);
    EXPECT_FALSE(second.message);

    // A start setting outside 1 to the sample count is rejected again each time.
    const ScaleCheck start = checkScaleEntry(Graph::X, ScaleField::Start, "1", scale, 0);
    // With no samples even the refilled "1" lies above the upper limit of 0, so refilling cannot
    // end the refusals here.
    ASSERT_TRUE(start.message);
    EXPECT_TRUE(checkScaleEntry(Graph::X, ScaleField::Start, *start.boxText, scale, 0).message);
}

} // namespace
} // namespace velmora
