/*
 * Checks, without painting a pixel, how a graph's settings become a drawable extent and which
 * lines and labels are then drawn. A RecordingSurface stands in for the canvas: the scale is set
 * on it, a drawing function runs, and the recorded operations are compared with an expected list,
 * so order, colour and exact float coordinates count. Frame tests get their surface from one
 * helper, tests of stored samples from a fixture that fills a small table. The remaining tests
 * compare returned scales, label steps and caption strings directly.
 */
#include "draw_ops.h"
#include "graph_figure.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

namespace velmora {
namespace {

// The curve colours the stored-row tests expect: purple for sequence 1, blue for 2, green for 3
// and also for a row whose sequence was never set.
constexpr Rgb Purple{100, 0, 100}, Blue{0, 0, 255}, Green{0, 255, 0};

std::vector<DrawOp> texts(const std::vector<DrawOp> &ops) { return test::ofKind(ops, DrawOp::Kind::Text); }
std::vector<DrawOp> lines(const std::vector<DrawOp> &ops) { return test::ofKind(ops, DrawOp::Kind::Line); }

/// The sample-number labels: texts on the zero line after the "0" of the left edge.
std::vector<std::string> sampleLabels(const std::vector<DrawOp> &ops)
{
    // The first nine texts are the "0" at the left edge and eight grid labels, four ordinates
    // above and four below the zero line, so sample numbers start at index 9. A change in the
    // number or order of frame labels shifts this index.
    std::vector<std::string> out;
    const std::vector<DrawOp> t = texts(ops);
    for (size_t k = 9; k < t.size(); ++k)
        out.push_back(t[k].text);
    return out;
}

// The scale goes in before the frame is drawn, because drawGraphFrame is handed only the width:
// start and height reach it through the surface. The width is passed as the user set it, even
// where setUpScale limits it.
RecordingSurface framed(const GraphScale &settings)
{
    RecordingSurface surface;
    surface.setScale(setUpScale(settings));
    drawGraphFrame(surface, settings.width);
    return surface;
}

TEST(GraphScale, StartUpValuesShowAbscissas1To300AndErrorsPlusMinus2)
{
    // GraphScale lists width, height, start; UserScale lists left, top, width, height. From 300,
    // 2, 1 come left 1, top 2, width 300 - 1 = 299 and height -2 * 2 = -4, negative because
    // ordinates grow upwards.
    EXPECT_EQ(setUpScale(GraphScale{}), (UserScale{1, 2, 299, -4}));
}

struct ImproperCase {
    const char *what;
    GraphScale settings;
    UserScale expected;
};

// Lets GoogleTest name a failing case by its description instead of dumping its bytes.
std::ostream &operator<<(std::ostream &out, const ImproperCase &c) { return out << c.what; }

class ImproperSettings : public testing::TestWithParam<ImproperCase> {};

TEST_P(ImproperSettings, GetTheNearestValidExtent)
{
    const UserScale s = setUpScale(GetParam().settings);
    EXPECT_EQ(s, GetParam().expected) << GetParam().what;
    // Holds for every case whatever its expected value says: a zero width or height would leave
    // nothing to divide by when mapping to pixels, and a positive height would turn the graph
    // upside down.
    EXPECT_GT(s.width, 0);
    EXPECT_LT(s.height, 0);
}

const double NaN = std::numeric_limits<double>::quiet_NaN();
const double Huge = std::numeric_limits<double>::max();

// The limits these cases pin down: the start stays within 0 to 999999, the right edge is at least
// one past the start and at most 1000000, the height lies between 0.01 and 1e9, and a NaN falls
// back to its start-up value. With all three at the largest double, left is 999999 and width 1.
INSTANTIATE_TEST_SUITE_P(Graphs, ImproperSettings, testing::Values(
    ImproperCase{"width equal to the start", {50, 2, 50}, {50, 2, 1, -4}},
    ImproperCase{"width below the start", {10, 2, 50}, {50, 2, 1, -4}},
    ImproperCase{"height 0", {300, 0, 1}, {1, 0.01f, 299, -0.02f}},
    ImproperCase{"negative height", {300, -2, 1}, {1, 0.01f, 299, -0.02f}},
    ImproperCase{"negative start", {300, 2, -5}, {0, 2, 300, -4}},
    ImproperCase{"start 0 stays a proper left edge", {300, 2, 0}, {0, 2, 300, -4}},
    ImproperCase{"not a number", {NaN, NaN, NaN}, {1, 2, 299, -4}},
    ImproperCase{"largest numbers", {Huge, Huge, Huge}, {999999, 1e9f, 1, -2e9f}},
    ImproperCase{"width beyond any table", {1e12, 2, 1}, {1, 2, 999999, -4}}));

TEST(GraphFrame, AtStartUpValues)
{
    const RecordingSurface s = framed(GraphScale{});
    const std::vector<DrawOp> t = texts(s.ops);
    // An assertion that ends the test, since the iterators at offset 9 below would otherwise run
    // past the end of a shorter list.
    ASSERT_GE(t.size(), 9u);
    EXPECT_EQ(t[0], DrawOp::label(1, 0, "0")); // at the left edge, on the zero line

    // The zero line comes first, then pairs above and below at quarters of the top value: 0.5, 1,
    // 1.5 and 2. They run to abscissa 300, which is left 1 plus width 299.
    const std::vector<DrawOp> expectedLines = {
        DrawOp::line(1, 0, 300, 0, GridColour),
        DrawOp::line(1, 0.5f, 300, 0.5f, GridColour), DrawOp::line(1, -0.5f, 300, -0.5f, GridColour),
        DrawOp::line(1, 1, 300, 1, GridColour),       DrawOp::line(1, -1, 300, -1, GridColour),
        DrawOp::line(1, 1.5f, 300, 1.5f, GridColour), DrawOp::line(1, -1.5f, 300, -1.5f, GridColour),
        DrawOp::line(1, 2, 300, 2, GridColour),       DrawOp::line(1, -2, 300, -2, GridColour),
    };
    EXPECT_EQ(lines(s.ops), expectedLines);

    const std::vector<DrawOp> gridLabels(t.begin() + 1, t.begin() + 9);
    const std::vector<DrawOp> expectedLabels = {
        DrawOp::label(1, 0.5f, " .5 "), DrawOp::label(1, -0.5f, "-.5 "),
        DrawOp::label(1, 1, " 1 "),     DrawOp::label(1, -1, "-1 "),
        DrawOp::label(1, 1.5f, " 1.5 "), DrawOp::label(1, -1.5f, "-1.5 "),
        DrawOp::label(1, 2, " 2 "),     DrawOp::label(1, -2, "-2 "),
    };
    EXPECT_EQ(gridLabels, expectedLabels);

    const std::vector<DrawOp> samples(t.begin() + 9, t.end());
    const std::vector<DrawOp> expectedSamples = {
        DrawOp::label(50, 0, " 50 "),   DrawOp::label(100, 0, " 100 "), DrawOp::label(150, 0, " 150 "),
        DrawOp::label(200, 0, " 200 "), DrawOp::label(250, 0, " 250 "), DrawOp::label(300, 0, " 300 "),
    };
    EXPECT_EQ(samples, expectedSamples);
}

struct StepCase {
    double width;
    int step;
    std::string firstLabel, lastLabel;
};

std::ostream &operator<<(std::ostream &out, const StepCase &c) { return out << "width " << c.width; }

class LabelStep : public testing::TestWithParam<StepCase> {};

TEST_P(LabelStep, ChangesAt500And1000And2000)
{
    const StepCase c = GetParam();
    // The step is checked alone and then through a drawn frame, so the frame must really use it.
    EXPECT_EQ(labelStep(c.width), c.step);
    const std::vector<std::string> labels = sampleLabels(framed(GraphScale{c.width, 2, 1}).ops);
    ASSERT_FALSE(labels.empty());
    EXPECT_EQ(labels.front(), c.firstLabel);
    EXPECT_EQ(labels.back(), c.lastLabel);
    // Starting at 1, the labels are the multiples of the step up to the width: 499 / 50 gives 9,
    // ending at 450. A start of 0 would add one more.
    EXPECT_EQ(int(labels.size()), int(c.width) / c.step);
}

INSTANTIATE_TEST_SUITE_P(Graphs, LabelStep, testing::Values(
    StepCase{499, 50, " 50 ", " 450 "},
    StepCase{500, 100, " 100 ", " 500 "},
    StepCase{999, 100, " 100 ", " 900 "},
    StepCase{1000, 200, " 200 ", " 1000 "},
    StepCase{1999, 200, " 200 ", " 1800 "},
    StepCase{2000, 500, " 500 ", " 2000 "},
    StepCase{15000, 500, " 500 ", " 15000 "}));

TEST(GraphFrame, StartZeroAlsoLabelsTheLeftEdgeAsASampleNumber)
{
    const std::vector<DrawOp> t = texts(framed(GraphScale{300, 2, 0}).ops);
    EXPECT_EQ(t.front(), DrawOp::label(0, 0, "0"));
    // Abscissa 0 is a multiple of the step too, so the same point gets a second text, this one
    // padded with spaces like the other sample numbers.
    EXPECT_EQ(t[9], DrawOp::label(0, 0, " 0 "));
}

TEST(GraphFrame, HalfwayAbscissasRoundToTheEvenNeighbour)
{
    // 0.5 rounds to 0, 49.5 and 50.5 both to 50, 149.5 and 150.5 to 150.
    const std::vector<std::string> labels = sampleLabels(framed(GraphScale{200.5, 2, 0.5}).ops);
    // Abscissas advance by 1 from 0.5, and two neighbours can round to the same multiple of 50, so
    // both are labelled with their unrounded value.
    EXPECT_EQ(labels, (std::vector<std::string>{" .5 ", " 49.5 ", " 50.5 ", " 99.5 ", " 100.5 ", " 149.5 ", " 150.5 ",
                                                 " 199.5 ", " 200.5 "}));
}

TEST(GraphFrame, AbsurdWidthStillEnds)
{
    const std::vector<std::string> labels = sampleLabels(framed(GraphScale{1e12, 2, 1}).ops);
    // The right edge is limited to 1000000, and 1000000 / 500 = 2000.
    EXPECT_EQ(labels.size(), 2000u); // every 500 up to the largest abscissa drawn
    EXPECT_EQ(labels.back(), " 1000000 ");
}

TEST(GraphFrame, LabelsFollowTheHeight)
{
    const std::vector<DrawOp> t = texts(framed(GraphScale{300, 0.5, 1}).ops);
    // A quarter of the top 0.5 is 0.125; index 8 is the last grid label, the bottom edge.
    EXPECT_EQ(t[1], DrawOp::label(1, 0.125f, " .125 "));
    EXPECT_EQ(t[8], DrawOp::label(1, -0.5f, "-.5 "));
}

TEST(MinuteTick, IsASixteenthOfTheTopEitherSideOfTheZeroLine)
{
    RecordingSurface s;
    s.setScale(setUpScale(GraphScale{300, 2, 1}));
    drawMinuteTick(s, 31);
    EXPECT_EQ(s.ops, (std::vector<DrawOp>{DrawOp::line(31, 0.125f, 31, -0.125f, MinuteTickColour)}));
}

class StoredRows : public testing::Test {
protected:
    void SetUp() override
    {
        // Six samples: sequences 1, 1, 2, 2, 3, 4; a minute mark on row 3.
        const float x[] = {0.1f, 0.2f, -0.3f, 0.4f, 0.5f, -0.6f};
        const int seq[] = {1, 1, 2, 2, 3, 4};
        for (int r = 1; r <= 6; ++r) {
            // Table rows count from 1, the arrays from 0. Y holds the negated X error, so reading
            // the wrong column shows up as a flipped sign.
            table.set(r, SampleTable::XError, x[r - 1]);
            table.set(r, SampleTable::YError, -x[r - 1]);
            table.set(r, SampleTable::Sequence, float(seq[r - 1]));
        }
        table.set(3, SampleTable::MinuteMark, 1);
        surface.setScale(setUpScale(GraphScale{}));
    }
    SampleTable table;
    RecordingSurface surface;
};

TEST_F(StoredRows, OneSegmentPerRowInItsSequenceColourWithTicksOnMarkedRows)
{
    drawStoredRows(surface, table, Graph::X, 1, 6);
    // Row r is drawn at abscissa r - 1, and a segment takes the colour of the row it starts from;
    // row 6's sequence 4 therefore colours nothing. The tick follows the segment that starts at
    // its marked row.
    const std::vector<DrawOp> expected = {
        DrawOp::line(0, 0.1f, 1, 0.2f, Purple),
        DrawOp::line(1, 0.2f, 2, -0.3f, Purple), // joins sequence 1 to 2 in the earlier colour
        DrawOp::line(2, -0.3f, 3, 0.4f, Blue),
        DrawOp::line(2, 0.125f, 2, -0.125f, MinuteTickColour), // row 3's mark, at abscissa 2
        DrawOp::line(3, 0.4f, 4, 0.5f, Blue),
        DrawOp::line(4, 0.5f, 5, -0.6f, Green),
    };
    EXPECT_EQ(surface.ops, expected);
}

TEST_F(StoredRows, YReadsTheSecondColumnFromTheStart)
{
    drawStoredRows(surface, table, Graph::Y, 4, 6);
    EXPECT_EQ(surface.ops, (std::vector<DrawOp>{DrawOp::line(3, -0.4f, 4, -0.5f, Blue),
                                                DrawOp::line(4, -0.5f, 5, 0.6f, Green)}));
}

TEST_F(StoredRows, NothingWithoutTwoSamplesOrWithTheStartBeyondTheLast)
{
    // A segment needs a following row, so a start equal to the last sample draws nothing. 1e300
    // fits no int, so the start has to be compared before it is converted. Operations are not
    // cleared between cases: one stray line fails the later ones as well.
    for (auto [start, i] : {std::pair{1.0, 0}, {1.0, 1}, {6.0, 6}, {7.0, 6}, {1e300, 6}}) {
        drawStoredRows(surface, table, Graph::X, start, i);
        EXPECT_TRUE(surface.ops.empty()) << start << " " << i;
    }
}

TEST_F(StoredRows, StartBelowOneDrawsFromRowOne)
{
    for (double start : {0.0, -5.0, NaN}) {
        // Operations pile up on the fixture's surface, so each start needs an empty list to
        // compare its single segment.
        surface.ops.clear();
        drawStoredRows(surface, table, Graph::X, start, 2);
        EXPECT_EQ(surface.ops, (std::vector<DrawOp>{DrawOp::line(0, 0.1f, 1, 0.2f, Purple)})) << start;
    }
}

TEST_F(StoredRows, FractionalStartDrawsFromTheNextWholeRow)
{
    drawStoredRows(surface, table, Graph::X, 4.5, 6);
    EXPECT_EQ(surface.ops, (std::vector<DrawOp>{DrawOp::line(4, 0.5f, 5, -0.6f, Green)}));
}

TEST(StoredRowsFullTable, LastRowReadIsTheLastSample)
{
    SampleTable table;
    table.set(SampleTable::Rows, SampleTable::XError, 1.5f);
    RecordingSurface surface;
    // The sample count passed is 5 beyond the table and must be cut to its last row. Row 14999 was
    // never set and reads as 0, giving one segment from abscissa 14998 to 14999.
    drawStoredRows(surface, table, Graph::X, SampleTable::Rows - 1, SampleTable::Rows + 5);
    EXPECT_EQ(surface.ops, (std::vector<DrawOp>{DrawOp::line(14998, 0, 14999, 1.5f, Green)}));
}

TEST(Captions, BaseAndRms)
{
    EXPECT_EQ(baseCaption(Graph::X, false), "X Error in Pixels");
    EXPECT_EQ(baseCaption(Graph::X, true), "X Error in Arcseconds");
    EXPECT_EQ(baseCaption(Graph::Y, false), "Y Error in Pixels");
    EXPECT_EQ(baseCaption(Graph::Y, true), "Y Error in Arcseconds");
    // The rms value has at most four decimals and no leading zero, and its point stays even with
    // no digits after it: 0.123456 gives .1235, 1 gives "1." and 0 just ".".
    EXPECT_EQ(rmsCaption("X Error in Pixels", 0.25), "X Error in Pixels   (rms error = .25)");
    EXPECT_EQ(rmsCaption("Y Error in Arcseconds", 1), "Y Error in Arcseconds   (rms error = 1.)");
    EXPECT_EQ(rmsCaption("X Error in Pixels", 0.123456), "X Error in Pixels   (rms error = .1235)");
    EXPECT_EQ(rmsCaption("X Error in Pixels", 0), "X Error in Pixels   (rms error = .)");
}

} // namespace
} // namespace velmora
