/*
 * Exercises the state behind the Setup form together with the live settings and the graph sizes.
 * Each test gets fresh start-up settings, default graphs and a new state, and loads before doing
 * anything else. From there data runs two ways: edits, program defaults or a parsed file record go
 * into the boxes and switches, and a save carries them into the live settings and may yield a
 * record for the file. Cancelling goes back to the backup taken at loading, so the order load,
 * edit, then save or cancel matters in these tests.
 */
#include "setup_state.h"

#include "printers.h"

#include <gtest/gtest.h>

using namespace velmora;

namespace {

using Texts = std::array<std::string, 11>;
// In ConfigBox (settings-file) order.
const Texts StartUpTexts{"10", "5", "-0.8", "0.8", "5", "200", "0.5", "-0.8", "0.8", "0.5", "1"};

/// The text form of all thirteen live settings, to compare two states whatever their types.
std::vector<std::string> texts(const LiveSettings &s)
{
    // Equal texts hide a difference of type: a number 2.5 and the text "2.5" look the same here,
    // so a test that cares must ask holdsText() itself.
    return {s.timer_interval.text(), s.user_set_delay.text(), s.pixel_scale.text(), s.arcsecperpixel.text(),
            s.abort_enable_mode.text(), s.abort_delay.text(), s.x_abort.text(), s.y_abort.text(),
            s.plus_dev.text(), s.minus_dev.text(), s.y_plus_dev.text(), s.y_minus_dev.text(),
            s.dev_count.text()};
}

class Setup : public ::testing::Test {
protected:
    LiveSettings live = LiveSettings::startUp();
    // Starts as width 300, height 2 and starting point 1 for both graphs, which is where the "300
    // 2  1" groups in the expected records come from.
    GraphState graphs;
    SetupState state;
};

} // namespace

TEST_F(Setup, LoadShowsTheLiveSettingsAsTheyStand)
{
    live.abort_delay = 25; // raised by a sequence gap
    // The blanks and the trailing zero show that a live text reaches its box untouched, without a
    // round trip through a number.
    live.arcsecperpixel = std::string(" 1.50 ");
    live.pixel_scale = 2;
    live.abort_enable_mode = 1;
    state.program_data_clicked = 1;
    state.load(live);
    EXPECT_EQ(state.boxes[CfgAbortDelay], "25");
    EXPECT_EQ(state.boxes[CfgArcsecPix], " 1.50 ");
    EXPECT_EQ(state.boxes[CfgXAbort], "0.5");
    // The switch keeps its raw value 2 although the tick can only say on or off.
    EXPECT_EQ(state.scale_pix, 2);
    EXPECT_TRUE(state.pixelScalingTicked); // any non-zero switch ticks at load
    EXPECT_TRUE(state.alertsTicked);
    EXPECT_EQ(state.program_data_clicked, 0);
}

TEST_F(Setup, SaveCommitsTextsAndGivesTheRecord)
{
    // Loading fills the boxes from the live settings, so edits have to come after it or they would
    // be overwritten.
    state.load(live);
    state.boxes[CfgTimerInterval] = "150.5";
    state.boxes[CfgXAbort] = "25"; // unchecked values are committed as they stand
    state.pixelScalingClicked(true);
    state.alertsClicked(true);
    graphs.x.height = 0.5;
    const SetupState::SaveSteps steps = state.save(live, graphs);
    EXPECT_EQ(steps.periodMs, 150);
    // The live setting keeps the full text 150.5; rounding applies only to the period handed back.
    EXPECT_EQ(live.timer_interval, LiveValue("150.5"));
    EXPECT_EQ(live.x_abort, LiveValue("25"));
    EXPECT_EQ(live.arcsecperpixel, LiveValue("1")); // the box's text
    EXPECT_EQ(live.pixel_scale.number(), 1);
    EXPECT_EQ(live.abort_enable_mode.number(), 1);
    ASSERT_TRUE(steps.record.has_value());
    // Eleven box texts in settings-file order, then the two switches, then width, height and
    // starting point of each graph. The graph height 0.5 is written as .5, while box texts keep
    // their leading zero.
    EXPECT_EQ(formatConfigRecord(*steps.record),
              "10 5 -0.8 0.8 5 150.5 25 -0.8 0.8 0.5 1  1  1  300  .5  1  300  2  1 \r\n");
}

TEST_F(Setup, SaveRightAfterStartUpGivesTheStartUpRecord)
{
    state.load(live);
    const SetupState::SaveSteps steps = state.save(live, graphs);
    ASSERT_TRUE(steps.record.has_value());
    EXPECT_EQ(steps.record->boxes, StartUpTexts);
    EXPECT_EQ(formatConfigRecord(*steps.record),
              "10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1  0  0  300  2  1  300  2  1 \r\n");
    EXPECT_EQ(steps.periodMs, 200);
}

TEST_F(Setup, PollingPeriodRoundsHalfToEvenAndStaysInBounds)
{
    // A half goes to the even neighbour: 150.5 becomes 150 and 151.5 becomes 152. The result is
    // then held within 100 to 6000, and a text that is no number gives the lower bound.
    const std::pair<const char *, int> cases[] = {
        {"150.5", 150}, {"151.5", 152}, {"100", 100}, {"0", 100}, {"-5", 100}, {"99999", 6000}, {"abc", 100}};
    for (const auto &[text, periodMs] : cases) {
        // Every pass saves its own case into the live interval; the cancel at its end puts 200
        // back before the next load.
        state.load(live);
        state.boxes[CfgTimerInterval] = text;
        EXPECT_EQ(state.save(live, graphs).periodMs, periodMs) << text;
        EXPECT_EQ(state.cancel(live), 200) << text; // the backup of the first load
    }
}

TEST_F(Setup, ProgramDefaultsSkipTheFileUntilACheckSeesANumber)
{
    // Three values away from start-up, so that what programDefaults resets at once can be told
    // from what waits for a save.
    live.x_abort = 3;
    live.arcsecperpixel = 2;
    live.pixel_scale = 1;
    state.load(live);
    state.programDefaults(live);
    EXPECT_EQ(state.boxes, StartUpTexts);
    EXPECT_FALSE(state.pixelScalingTicked);
    EXPECT_EQ(live.arcsecperpixel.number(), 1); // at once
    EXPECT_EQ(live.pixel_scale.number(), 0);
    EXPECT_EQ(live.x_abort.number(), 3);         // only at Save
    EXPECT_EQ(state.program_data_clicked, 1);

    EXPECT_TRUE(state.check(CfgYAbort, "abc", live).has_value());
    EXPECT_EQ(state.program_data_clicked, 1); // not a number: still the defaults
    // While the flag is 1, a save still commits the boxes to the live settings but gives no
    // record, so there is nothing to write to the file.
    EXPECT_FALSE(state.save(live, graphs).record.has_value());
    EXPECT_EQ(live.x_abort.number(), 0.5);

    EXPECT_TRUE(state.check(CfgYAbort, "30", live).has_value());
    EXPECT_EQ(state.program_data_clicked, 0); // out of range, but a number
    EXPECT_TRUE(state.save(live, graphs).record.has_value());
}

TEST_F(Setup, CancelPutsBackEverythingOfTheMomentOfLoading)
{
    live.x_abort = 3;
    live.arcsecperpixel = 2.5;
    live.pixel_scale = 1;
    live.abort_enable_mode = 1;
    live.timer_interval = 300;
    const std::vector<std::string> before = texts(live);
    state.load(live);
    // An empty result means the text was accepted; a value means it was refused.
    EXPECT_FALSE(state.check(CfgSequenceDelay, "10", live).has_value());
    EXPECT_FALSE(state.check(CfgArcsecPix, "4", live).has_value());
    state.programDefaults(live);
    state.save(live, graphs);
    // Makes sure something really changed, otherwise the comparison after cancelling would prove
    // nothing.
    ASSERT_NE(texts(live), before);

    EXPECT_EQ(state.cancel(live), 300);
    EXPECT_EQ(texts(live), before);
    EXPECT_FALSE(live.arcsecperpixel.holdsText()); // restored as a number
}

TEST_F(Setup, RangeFailureCommitsTheLiveValueAgain)
{
    state.load(live);
    // Changed after loading, so the box (5) and the live setting (7) differ and the test can see
    // which of them a refused text falls back to.
    live.user_set_delay = 7;
    ASSERT_TRUE(state.check(CfgSequenceDelay, "0", live).has_value());
    EXPECT_EQ(state.boxes[CfgSequenceDelay], "7");
    EXPECT_EQ(live.user_set_delay.number(), 7);
    ASSERT_FALSE(state.check(CfgArcsecPix, " 1.50 ", live).has_value());
    EXPECT_EQ(state.boxes[CfgArcsecPix], " 1.50 ");
    // An accepted text stays in the box as typed, blanks included, while the live setting receives
    // the number 1.5.
    EXPECT_EQ(live.arcsecperpixel, LiveValue(1.5));
}

TEST_F(Setup, FillFromConfigSetsBoxesSwitchesAndGraphsAtOnce)
{
    state.load(live);
    state.program_data_clicked = 1;
    // The odd spellings check that boxes get a plain form of each number: 0.50 becomes 0.5, +5
    // becomes 5, .2E3 becomes 200 and .5 becomes 0.5.
    ConfigRead read = parseConfigRecord("20 6 -0.5 0.50 +5 .2E3 .5 -7 8 9 10 2 1 500 3 2 400 4 3");
    EXPECT_EQ(state.fillFromConfig(read, graphs), std::vector<std::string>{});
    EXPECT_EQ(state.boxes, (Texts{"20", "6", "-0.5", "0.5", "5", "200", "0.5", "-7", "8", "9", "10"}));
    EXPECT_EQ(state.scale_pix, 2);
    EXPECT_FALSE(state.pixelScalingTicked); // ticked only by exactly 1
    EXPECT_TRUE(state.alertsTicked);
    EXPECT_EQ(graphs.x.width, 500);
    EXPECT_EQ(graphs.x.height, 3);
    EXPECT_EQ(graphs.y.start, 3);
    EXPECT_EQ(state.program_data_clicked, 1);
    EXPECT_EQ(live.x_abort.number(), 0.5); // live settings wait for Save
}

TEST_F(Setup, FillFromConfigLeavesOutWhatTheBoxesWouldRefuse)
{
    state.load(live);
    // Switch and graph height are moved off their defaults (0 and 2), so that a kept value cannot
    // be mistaken for a reset one.
    state.pixelScalingClicked(true);
    graphs.x.height = 1.5;
    const ConfigRead read = parseConfigRecord("10 5 -0.8 0.8 0 1E+308 -1 -0.8 0.8 abc 1E+308 on 1 600 x 2 300 2 7y");
    // One message for each refused field, in record order. Fields are judged one by one: the X
    // graph takes its width 600 although the height next to it is refused.
    EXPECT_EQ(state.fillFromConfig(read, graphs), (std::vector<std::string>{
                                                      "Sequence Delay: 0 is outside 1 to 1000",
                                                      "Timer Interval: 1E+308 is outside 100 to 6000",
                                                      "X rms Alert Threshold: -1 is outside 0 to 20",
                                                      "Y rms Alert Threshold: not a number",
                                                      "arcsec/pixel: 1E+308 is outside 0.01 to 100",
                                                      "Enable Pixel Scaling: not a number",
                                                      "X graph's Graph Height: not a number",
                                                      "Y graph's Starting Point: not a number",
                                                  }));
    // Each keeps what it had; the rest comes from the file.
    EXPECT_EQ(state.boxes, StartUpTexts);
    EXPECT_EQ(state.scale_pix, 1);
    EXPECT_TRUE(state.pixelScalingTicked);
    EXPECT_EQ(state.enable_abort, 1);
    EXPECT_EQ(graphs.x.width, 600);
    EXPECT_EQ(graphs.x.height, 1.5);
    EXPECT_EQ(graphs.y.start, 1);
}
