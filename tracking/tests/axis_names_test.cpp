// The one table of words that name an axis: the camera's words are the windows' own, RA and
// Dec replace X and Y in the same places.
#include "axis_names.h"

#include <gtest/gtest.h>

#include <string>

using namespace velmora;

namespace {

// One box with the label expected under each naming, so a single row checks the same box in both
// tables.
struct ReadoutLabel {
    Box box;
    const char *camera, *raDec;
};

// The spellings are compared character by character, uneven ones included: "+YPeak" has no blank
// where "-Y Peak" has one. Evening them out here alone makes the test fail.
constexpr ReadoutLabel Labels[] = {
    {Box::XError, "X Guider Error", "RA Guider Error"},
    {Box::YError, "Y Guider Error", "Dec Guider Error"},
    {Box::XPeakPlus, "+X Peak", "+RA Peak"},
    {Box::XPeakMinus, "-X Peak", "-RA Peak"},
    {Box::XStepPlus, "+X Step", "+RA Step"},
    {Box::XStepMinus, "-X Step", "-RA Step"},
    {Box::XPeakToPeak, "X Pk-Pk", "RA Pk-Pk"},
    {Box::XRms, "X rms", "RA rms"},
    {Box::YPeakPlus, "+YPeak", "+Dec Peak"},
    {Box::YPeakMinus, "-Y Peak", "-Dec Peak"},
    {Box::YStepPlus, "+Y Step", "+Dec Step"},
    {Box::YStepMinus, "-Y Step", "-Dec Step"},
    {Box::YPeakToPeak, "Y Pk-Pk", "Dec Pk-Pk"},
    {Box::YRms, "Y rms", "Dec rms"},
};

} // namespace

// Goes through both namings side by side. A box that is neither in Labels nor in the list at the
// end is not checked, so a new readout needs an entry in one of them.
TEST(AxisNames, EveryReadoutThatNamesAnAxis)
{
    const AxisNames &camera = axisNames(GuideAxes::Camera);
    const AxisNames &raDec = axisNames(GuideAxes::RaDec);
    for (const ReadoutLabel &l : Labels) {
        EXPECT_STREQ(camera.label(l.box), l.camera);
        EXPECT_STREQ(raDec.label(l.box), l.raDec);
    }
    // These boxes name no axis, and label() tells so with a null pointer rather than an empty
    // string; a caller has to test for it before using the text.
    for (const Box other : {Box::Temperature, Box::RmsAlert, Box::StepAlert}) {
        EXPECT_EQ(camera.label(other), nullptr);
        EXPECT_EQ(raDec.label(other), nullptr);
    }
}

TEST(AxisNames, SetupsThresholdsAndGraphSettings)
{
    // words[0] holds the X graph's texts and words[1] the Y graph's, each in the order of the
    // checks below. All are plain strings, so a misplaced one still compiles and shows only as a
    // failed check. The double blank in the camera's "Deviation  Threshold" is expected as
    // written; the RA and Dec texts have one.
    const struct {
        GuideAxes axes;
        const char *words[2][6];
    } cases[] = {
        {GuideAxes::Camera,
         {{"X rms Alert Threshold", "X Plus Deviation Threshold", "X Negative Deviation  Threshold",
           "X graph's Graph Width", "X graph's Graph Height", "X graph's Starting Point"},
          {"Y rms Alert Threshold", "Y Plus Deviation Threshold", "Y Neg. Deviation  Threshold",
           "Y graph's Graph Width", "Y graph's Graph Height", "Y graph's Starting Point"}}},
        {GuideAxes::RaDec,
         {{"RA rms Alert Threshold", "RA Plus Deviation Threshold", "RA Negative Deviation Threshold",
           "RA graph's Graph Width", "RA graph's Graph Height", "RA graph's Starting Point"},
          {"Dec rms Alert Threshold", "Dec Plus Deviation Threshold", "Dec Neg. Deviation Threshold",
           "Dec graph's Graph Width", "Dec graph's Graph Height", "Dec graph's Starting Point"}}},
    };
    for (const auto &c : cases) {
        for (const Graph graph : {Graph::X, Graph::Y}) {
            const AxisWords &w = axisNames(c.axes).of(graph);
            // Points at the six texts of this graph's row, so want[0] to want[5] line up with the
            // fields checked next.
            const char *const *want = c.words[graph == Graph::X ? 0 : 1];
            EXPECT_STREQ(w.rmsThreshold, want[0]);
            EXPECT_STREQ(w.plusDeviation, want[1]);
            EXPECT_STREQ(w.minusDeviation, want[2]);
            EXPECT_STREQ(w.graphWidth, want[3]);
            EXPECT_STREQ(w.graphHeight, want[4]);
            EXPECT_STREQ(w.graphStart, want[5]);
        }
    }
}

TEST(AxisNames, CaptionsTitlesAlertsAndTheSavedFilesUnits)
{
    // Members are filled by position: the X and Y texts alternate up to the scale titles, then
    // come the two captions and the two unit notes.
    const struct {
        GuideAxes axes;
        const char *xName, *yName, *xTitle, *yTitle, *xAlert, *yAlert, *xScale, *yScale;
        const char *xPixels, *yArcseconds, *pixels, *arcseconds;
    } cases[] = {
        {GuideAxes::Camera, "X", "Y", "X Error", "Y Error", "rms X Error", "rms Y Error", "X Graph Change",
         "Y Graph Change", "X Error in Pixels", "Y Error in Arcseconds", "X and Y in pixels", "X and Y in arcseconds"},
        {GuideAxes::RaDec, "RA", "Dec", "RA Error", "Dec Error", "rms RA Error", "rms Dec Error", "RA Graph Change",
         "Dec Graph Change", "RA Error in Pixels", "Dec Error in Arcseconds", "RA and Dec in pixels",
         "RA and Dec in arcseconds"},
    };
    for (const auto &c : cases) {
        const AxisNames &names = axisNames(c.axes);
        // The table carries the naming it belongs to, so swapped tables are caught here before
        // their words are compared.
        EXPECT_EQ(names.axes, c.axes);
        EXPECT_STREQ(names.of(Graph::X).name, c.xName);
        EXPECT_STREQ(names.of(Graph::Y).name, c.yName);
        EXPECT_STREQ(names.of(Graph::X).error, c.xTitle);
        EXPECT_STREQ(names.of(Graph::Y).error, c.yTitle);
        // Read through the members x and y, where the checks above went through of(): both ways
        // must lead to the same axis.
        EXPECT_STREQ(names.x.rmsAlert, c.xAlert);
        EXPECT_STREQ(names.y.rmsAlert, c.yAlert);
        EXPECT_STREQ(names.x.scaleDialog, c.xScale);
        EXPECT_STREQ(names.y.scaleDialog, c.yScale);
        // The flag picks the unit, false for pixels and true for arcseconds. One axis is checked
        // with each, so X in arcseconds and Y in pixels are not covered.
        EXPECT_EQ(names.caption(Graph::X, false), c.xPixels);
        EXPECT_EQ(names.caption(Graph::Y, true), c.yArcseconds);
        EXPECT_EQ(names.unitNote(false), c.pixels);
        EXPECT_EQ(names.unitNote(true), c.arcseconds);
    }
}
