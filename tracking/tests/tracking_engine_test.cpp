#include "engine_over_fakes.h"
#include "engine_probe.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

using namespace velmora;
using namespace velmora::test;
using Call = ScriptedLink::Call;

namespace {

class Engine : public ::testing::Test, protected EngineOverFakes {
protected:
    Engine()
    {
        engine.openLink();
        engine.startUpInitialise();
    }

    void startRecording() { engine.startRecording(); }

    /// One guider measurement, `seconds` after the previous one, taken by one tick.
    void measure(double x, double y, float seconds = 2)
    {
        clock.now += seconds;
        link.add(x, y);
        log.clear();
        engine.tick();
    }

    int soundCount(const std::string &name) const
    {
        return int(std::count(log.begin(), log.end(), "sound " + name));
    }

    void enableAlerts() { engine.editSettings().abort_enable_mode = 1; }
};

TEST_F(Engine, TickWithoutMeasurementOnlyRefreshesTemperature)
{
    startRecording();
    engine.tick();
    EXPECT_EQ(log, (EffectLog{"Temperature=12.3"}));
    EXPECT_EQ(link.calls, (std::vector<Call>{Call::Open, Call::Poll, Call::Temperature}));
    EXPECT_EQ(engine.sampleCount(), 0);
    EXPECT_EQ(engine.recording().begin_track, false);
}

TEST_F(Engine, OneMeasurementProducesEveryEffectInOrder)
{
    startRecording();
    measure(0.25, -0.5);
    const EffectLog expected = {
        "XError=.25",  "YError=-.5",  "RmsAlert=Alert Off", "StepAlert=Alert Off",
        "XPeakPlus=.25",  "XPeakMinus=.",    "XStepPlus=.",          "XStepMinus=.",          "XPeakToPeak=.25", "XRms=.25",
        "YPeakPlus=.",   "YPeakMinus=-.5", "YStepPlus=.",          "YStepMinus=.",          "YPeakToPeak=.5",  "YRms=.5",
        "segY -1,-0.5 0,-0.5 100,0,100", "segX -1,0.25 0,0.25 100,0,100",
        "rmsX 0.25",  "rmsY 0.5",   "Temperature=12.3",
    };
    EXPECT_EQ(log, expected);
    EXPECT_EQ(link.calls, (std::vector<Call>{Call::Open, Call::Poll, Call::Temperature}));
    EXPECT_EQ(engine.sampleTable().at(1, 1), 0.25f);
    EXPECT_EQ(engine.sampleTable().at(1, 2), -0.5f);
    EXPECT_EQ(engine.sampleTable().at(1, 3), 1.0f);
}

TEST_F(Engine, StatisticsOverTwoMeasurements)
{
    startRecording();
    measure(0.3, 0);
    measure(-0.4, 0);
    EXPECT_EQ(view.text[Box::XRms], ".3536");
    EXPECT_EQ(view.text[Box::XPeakPlus], ".3");
    EXPECT_EQ(view.text[Box::XPeakMinus], "-.4");
    EXPECT_EQ(view.text[Box::XPeakToPeak], ".7");
    EXPECT_EQ(view.text[Box::XStepPlus], ".");
    EXPECT_EQ(view.text[Box::XStepMinus], "-.7");
    EXPECT_NEAR(engine.statistics().x_last_down, -0.7, 1e-6);
    EXPECT_EQ(engine.statistics().x_max_up, 0);
    // The live segment joins the two unrounded values.
    EXPECT_EQ(log[17], "segX 0,0.3 1,-0.4 100,0,100");
}

TEST_F(Engine, FirstNegativeMeasurementAndEqualSteps)
{
    startRecording();
    measure(-0.3, 0);
    EXPECT_EQ(view.text[Box::XPeakPlus], ".");
    EXPECT_EQ(view.text[Box::XPeakMinus], "-.3");
    EXPECT_EQ(view.text[Box::XPeakToPeak], ".3");
    measure(-0.3, 0); // equal to the previous: no step at all
    EXPECT_EQ(engine.statistics().x_last_up, 0);
    EXPECT_EQ(engine.statistics().x_last_down, 0);
}

TEST_F(Engine, StoredValuesAreRoundedHalfEvenButReadoutsAreNot)
{
    startRecording();
    measure(0.0625, 0.1875);
    EXPECT_EQ(engine.sampleTable().at(1, 1), 0.062f);
    EXPECT_EQ(engine.sampleTable().at(1, 2), 0.188f);
    EXPECT_EQ(view.text[Box::XError], ".063");
    EXPECT_DOUBLE_EQ(engine.statistics().sum_x_sq, 0.0625 * 0.0625);
}

TEST_F(Engine, PixelScalingMultipliesBeforeStoring)
{
    engine.editSettings().pixel_scale = 1;
    engine.editSettings().arcsecperpixel = "1.5"; // a box text, read by its leading number
    startRecording();
    measure(0.4, 0);
    EXPECT_EQ(engine.sampleTable().at(1, 1), 0.6f);
    EXPECT_EQ(view.text[Box::XError], ".6");
}

TEST_F(Engine, TheGuidersPixelScaleBecomesArcsecPerPixelButNotPixelScaling)
{
    EXPECT_FALSE(engine.takeGuiderPixelScale()); // the guider has none
    EXPECT_EQ(engine.settings().arcsecperpixel.number(), 1);

    // Reported as the guider computes it; kept to 4 decimals, as a box can show it.
    link.arcsecPerPixel = 1.5312345;
    EXPECT_TRUE(engine.takeGuiderPixelScale());
    EXPECT_EQ(engine.settings().arcsecperpixel.text(), "1.5312");
    EXPECT_EQ(engine.settings().pixel_scale.number(), 0); // scaling stays the person's choice
    EXPECT_FALSE(engine.takeGuiderPixelScale());          // nothing new

    // Scales no Setup box accepts are not taken.
    for (const double odd : {0.0, 0.004, 100.5, -2.0}) {
        link.arcsecPerPixel = odd;
        EXPECT_FALSE(engine.takeGuiderPixelScale()) << odd;
        EXPECT_EQ(engine.settings().arcsecperpixel.text(), "1.5312") << odd;
    }

    // With pixel scaling on, measurements are scaled by it.
    link.arcsecPerPixel = 2;
    EXPECT_TRUE(engine.takeGuiderPixelScale());
    engine.editSettings().pixel_scale = 1;
    startRecording();
    measure(0.25, -0.5);
    EXPECT_FLOAT_EQ(engine.sampleTable().at(1, SampleTable::XError), 0.5f);
    EXPECT_FLOAT_EQ(engine.sampleTable().at(1, SampleTable::YError), -1.0f);
}

TEST_F(Engine, TheGuidersPixelScaleWaitsWhileARecordingHasLockedPixelScaling)
{
    startRecording();
    measure(0.1, 0.1);
    measure(0.1, 0.1);
    link.arcsecPerPixel = 1.25;
    EXPECT_TRUE(engine.takeGuiderPixelScale()); // two samples: not locked yet
    link.arcsecPerPixel = 3.5;
    measure(0.1, 0.1);
    EXPECT_FALSE(engine.takeGuiderPixelScale()); // a third: the recording keeps its scale
    EXPECT_EQ(engine.settings().arcsecperpixel.number(), 1.25);
    engine.endRecording();
    EXPECT_TRUE(engine.takeGuiderPixelScale());
    EXPECT_EQ(engine.settings().arcsecperpixel.number(), 3.5);
}

TEST_F(Engine, AScaleThePersonSetIsNeverReplacedByTheGuiders)
{
    link.arcsecPerPixel = 1.53;
    EXPECT_TRUE(engine.takeGuiderPixelScale());
    engine.editSettings().arcsecperpixel = 0.8;
    engine.personSetPixelScale();
    link.arcsecPerPixel = 2.06; // PHD2 changed its profile
    EXPECT_FALSE(engine.takeGuiderPixelScale());
    EXPECT_EQ(engine.settings().arcsecperpixel.number(), 0.8);
}

TEST_F(Engine, SequenceGaps)
{
    startRecording();
    measure(0, 0, 5);      // exactly the delay after Start Recording: same sequence
    EXPECT_EQ(engine.sampleTable().at(1, 3), 1.0f);
    measure(0, 0, 2);
    measure(0, 0, 5.5f);   // a gap: sequence 2, abort_delay grows by the 2 samples before
    EXPECT_EQ(engine.sampleTable().at(3, 3), 2.0f);
    EXPECT_EQ(engine.settings().abort_delay.number(), 12);
    EXPECT_EQ(log[16], "segY 1,0 2,0 0,0,255"); // drawn in the new sequence's colour

    // The raised delay carries into the next recording.
    startRecording();
    measure(0, 0, 6);      // late first measurement: sequence 2, delay + 0
    EXPECT_EQ(engine.sampleTable().at(1, 3), 2.0f);
    EXPECT_EQ(engine.settings().abort_delay.number(), 12);
}

TEST_F(Engine, AlertsPauseAfterAGapAndResumeWithTheEleventhSample)
{
    enableAlerts();
    engine.editSettings().x_abort = 0.1;
    startRecording();
    for (int n = 1; n <= 10; ++n) {
        measure(1, 0);
        EXPECT_EQ(view.text[Box::RmsAlert], "OKAY") << n;
    }
    measure(1, 0);
    EXPECT_EQ(view.text[Box::RmsAlert], "rms X Error");
    EXPECT_EQ(soundCount("ae35"), 1);

    measure(1, 0, 30); // gap at sample 12: the delay becomes 10 + 11
    for (int n = 13; n <= 21; ++n)
        measure(1, 0);
    EXPECT_EQ(view.text[Box::RmsAlert], "OKAY");
    measure(1, 0); // sample 22, the 11th of the new sequence
    EXPECT_EQ(view.text[Box::RmsAlert], "rms X Error");
}

TEST_F(Engine, EveryGapLongerThanTheDelaySilencesAlertsFromTheThirdSample)
{
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    engine.editSettings().x_abort = 0;
    startRecording();
    measure(1, 0, 10);
    measure(1, 0, 10);
    EXPECT_EQ(view.text[Box::RmsAlert], "rms X Error"); // delay still 0 + 0 + 1
    for (int n = 3; n <= 8; ++n) {
        measure(1, 0, 10);
        EXPECT_EQ(view.text[Box::RmsAlert], "OKAY") << n;
    }
}

TEST_F(Engine, RmsAlertThresholds)
{
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    startRecording();
    measure(0.5, 0.25); // rms equal to the threshold: no alert
    EXPECT_EQ(view.text[Box::RmsAlert], "OKAY");
    EXPECT_EQ(soundCount("ae35"), 0);

    startRecording();
    measure(0.6, 0.7); // both over: Y stands, one sound
    EXPECT_EQ(view.text[Box::RmsAlert], "rms Y Error");
    EXPECT_EQ(soundCount("ae35"), 1);
}

TEST_F(Engine, RmsAlertNamesTheAxesTheGuiderGives)
{
    engine.setAxes(GuideAxes::RaDec);
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    startRecording();
    measure(0.6, 0.1);
    EXPECT_EQ(view.text[Box::RmsAlert], "rms RA Error");
    measure(0.1, 1.5);
    EXPECT_EQ(view.text[Box::RmsAlert], "rms Dec Error");
    EXPECT_EQ(engine.axisNames().axes, GuideAxes::RaDec);
}

TEST_F(Engine, AlertsOffOrOddModeRaiseNothing)
{
    for (double mode : {0.0, 2.0}) {
        engine.editSettings().abort_enable_mode = mode;
        engine.editSettings().abort_delay = 0;
        engine.editSettings().dev_count = 0;
        startRecording();
        measure(5, 5);
        const char *expected = mode == 0 ? "Alert Off" : "OKAY";
        EXPECT_EQ(view.text[Box::RmsAlert], expected);
        EXPECT_EQ(view.text[Box::StepAlert], expected);
        EXPECT_EQ(engine.statistics().dev_hits, 0);
        EXPECT_EQ(soundCount("ae35") + soundCount("sorry"), 0);
    }
}

TEST_F(Engine, DeviationAlertCountsStepsOfEarlierMeasurements)
{
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    startRecording();
    measure(0, 0);
    measure(1.0, 0); // a rising step of 1.0: counted from the next measurement on
    EXPECT_EQ(engine.statistics().dev_hits, 0);
    for (int n = 1; n <= 4; ++n)
        measure(0.9 - 0.1 * n, 0); // falling steps keep x_last_up at 1.0
    EXPECT_EQ(engine.statistics().dev_hits, 4);
    EXPECT_EQ(view.text[Box::StepAlert], "OKAY");
    measure(0.4, 0);
    EXPECT_EQ(engine.statistics().dev_hits, 5);
    EXPECT_EQ(view.text[Box::StepAlert], "Deviation Alert");
    EXPECT_EQ(soundCount("sorry"), 1);

    measure(0.45, 0); // a small rising step replaces the large one...
    measure(0.45, 0); // ...so nothing more is counted, yet the alert stays
    EXPECT_EQ(engine.statistics().dev_hits, 6);
    EXPECT_EQ(view.text[Box::StepAlert], "Deviation Alert");
    EXPECT_EQ(soundCount("sorry"), 1);
}

TEST_F(Engine, DeviationCountZeroAlertsAtEveryGatedMeasurement)
{
    enableAlerts();
    engine.editSettings().dev_count = 0;
    engine.editSettings().abort_delay = 0;
    startRecording();
    measure(0, 0);
    EXPECT_EQ(view.text[Box::StepAlert], "Deviation Alert");
    EXPECT_EQ(soundCount("sorry"), 1);
}

TEST_F(Engine, StepEqualToThresholdIsNoDeviation)
{
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    engine.editSettings().plus_dev = 0.5;
    startRecording();
    measure(0, 0);
    measure(0.5, 0);
    measure(0.5, 0);
    EXPECT_EQ(engine.statistics().dev_hits, 0);
}

TEST_F(Engine, LastStepsCarryIntoTheNextRecording)
{
    startRecording();
    measure(0, 0);
    measure(2, 0); // x_last_up = 2
    enableAlerts();
    engine.editSettings().abort_delay = 0;
    startRecording();
    measure(0, 0); // the first sample already counts the old step
    EXPECT_EQ(engine.statistics().dev_hits, 1);
    EXPECT_EQ(engine.statistics().x_max_up, 0); // the extremes were reset
}

TEST_F(Engine, MinuteMarksEverySixtyTwoSeconds)
{
    startRecording();
    std::vector<std::string> ticks;
    for (int n = 1; n <= 100; ++n) {
        measure(0, 0);
        for (const std::string &e : log)
            if (e.rfind("tick", 0) == 0)
                ticks.push_back(std::to_string(n) + ":" + e);
    }
    EXPECT_EQ(ticks, (std::vector<std::string>{"32:tickX 31", "32:tickY 31", "63:tickX 62", "63:tickY 62",
                                               "94:tickX 93", "94:tickY 93"}));
    EXPECT_EQ(engine.sampleTable().at(31, 4), 1.0f);
    EXPECT_EQ(engine.sampleTable().at(62, 4), 2.0f);
    EXPECT_EQ(engine.sampleTable().at(93, 4), 3.0f);
    EXPECT_EQ(engine.sampleTable().at(32, 4), 0.0f);
}

TEST_F(Engine, MinuteMarksGoOnPastMidnight)
{
    // The clock keeps counting past 86400 s, so a night across midnight keeps its marks.
    clock.now = 86400 - 40;
    startRecording();
    int ticks = 0;
    for (int n = 1; n <= 40; ++n) {
        measure(0, 0);
        ticks += int(std::count(log.begin(), log.end(), "tickX " + std::to_string(engine.sampleCount() - 1)));
    }
    EXPECT_EQ(ticks, 1);
    EXPECT_EQ(engine.recording().sequence_num, 1);
}

TEST_F(Engine, SettingTheSystemTimeMakesNoSequenceBreak)
{
    startRecording();
    measure(0, 0);
    clock.stepTimeOfDay(3600); // a time sync at dusk
    measure(0, 0);
    clock.stepTimeOfDay(-7200); // a manual change, back
    measure(0, 0);
    EXPECT_EQ(engine.recording().sequence_num, 1);
    EXPECT_EQ(engine.settings().abort_delay.number(), 10); // the start-up alert delay, not raised
    for (int row = 1; row <= 3; ++row)
        EXPECT_EQ(engine.sampleTable().at(row, SampleTable::Sequence), 1.0f) << row;
    measure(0, 0, 6); // a real pause still starts a sequence
    EXPECT_EQ(engine.recording().sequence_num, 2);
    EXPECT_EQ(engine.settings().abort_delay.number(), 10 + 3);
}

TEST_F(Engine, StartRecordingClearsTheMinuteMarksOfEveryRowAnEarlierRecordingUsed)
{
    // A long recording marks a minute every 31 samples, far beyond row 2000.
    startRecording();
    for (int n = 1; n <= 2600; ++n)
        measure(0, 0);
    ASSERT_EQ(engine.sampleTable().at(2573, SampleTable::MinuteMark), 83.0f);
    engine.endRecording();

    startRecording();
    for (int row = 1; row <= SampleTable::Rows; ++row)
        ASSERT_EQ(engine.sampleTable().at(row, SampleTable::MinuteMark), 0.0f) << row;
}

TEST_F(Engine, RecordingOperationsResetCountSequenceAndSums)
{
    startRecording();
    measure(0.5, 0.5);
    measure(0.5, 0.5, 10); // a gap: sequence 2
    ASSERT_EQ(engine.recording().sequence_num, 2);
    ASSERT_EQ(engine.sampleCount(), 2);

    // The save prompt still sees the samples; ending the recording drops the count.
    engine.endRecording();
    EXPECT_EQ(engine.sampleCount(), 0);
    EXPECT_EQ(engine.recording().sequence_num, 1);
    EXPECT_EQ(engine.sampleTable().at(2, SampleTable::Sequence), 2.0f); // the rows stay

    // Discarding leaves the sums to the next tick, which starts them afresh.
    engine.discardRecording();
    EXPECT_TRUE(engine.recording().begin_track);
    EXPECT_GT(engine.statistics().sum_x_sq, 0);
    engine.tick();
    EXPECT_FALSE(engine.recording().begin_track);
    EXPECT_EQ(engine.statistics().sum_x_sq, 0);

    // A new recording counts its first gap from the moment it starts.
    clock.now += 100;
    startRecording();
    EXPECT_TRUE(engine.recording().begin_track);
    measure(0.1, 0.1, 1);
    EXPECT_EQ(engine.sampleCount(), 1);
    EXPECT_EQ(engine.recording().sequence_num, 1);
    EXPECT_DOUBLE_EQ(engine.statistics().sum_x_sq, double(0.1f) * double(0.1f));
}

TEST_F(Engine, FullTableIsToldAtOnceAndNothingIsWrittenBeyondIt)
{
    startRecording();
    engine.tick(); // first-tick reset
    EngineProbe::setSampleCount(engine, SampleTable::Rows - 2);
    measure(0.1, 0.1);
    EXPECT_EQ(view.fullCount, 0);
    measure(0.1, 0.1); // the last row: the view hears of it within this tick
    EXPECT_EQ(engine.sampleCount(), SampleTable::Rows);
    EXPECT_EQ(view.fullCount, 1);
    // A view that made no room: the next measurement is not stored anywhere.
    const int abortDelay = int(engine.settings().abort_delay.number());
    measure(0.2, 0.2, 10);
    EXPECT_EQ(view.fullCount, 2);
    EXPECT_EQ(engine.sampleCount(), SampleTable::Rows);
    EXPECT_EQ(engine.settings().abort_delay.number(), abortDelay);
    EXPECT_EQ(log, (EffectLog{"Temperature=12.3"}));
}

TEST_F(Engine, FailedReadsLeaveTheStateAlone)
{
    startRecording();
    measure(0.1, 0.1);
    const RecordingState before = engine.recording();

    link.failing[Call::Poll] = "guider gone";
    measure(0.5, 0.5);
    EXPECT_EQ(engine.sampleCount(), before.sampleCount);
    EXPECT_EQ(engine.recording().timer_old, before.timer_old);
    EXPECT_EQ(view.linkProblems, (std::vector<std::string>{"guider gone"}));
    EXPECT_EQ(log, (EffectLog{"Temperature=12.3"}));

    link.failing.clear();
    link.failing[Call::Temperature] = "no sensor";
    link.pending.clear();
    measure(0.2, 0.2);
    EXPECT_EQ(engine.sampleCount(), 2);
    EXPECT_EQ(view.text[Box::Temperature], ""); // blank, never a made-up 0
    EXPECT_EQ(view.linkProblems.back(), "");

    link.failing.clear();
    link.pending.clear();
    for (const Measurement unusable : {Measurement{std::nan(""), 0}, Measurement{0, HUGE_VAL},
                                       Measurement{3.5e38, 0}, Measurement{0, -3.5e38}}) {
        link.pending = {unusable};
        log.clear();
        engine.tick();
        EXPECT_EQ(engine.sampleCount(), 2);
        EXPECT_EQ(view.linkProblems.back(), std::string("the guider gave ") + (unusable.x == 0 ? "a Y" : "an X")
                                                 + " error that is not a number");
        EXPECT_EQ(log, (EffectLog{"Temperature=12.3"}));
    }
}

TEST_F(Engine, ErrorsNearTheLargestASampleHoldsNeverShowAsInfinities)
{
    startRecording();
    measure(3.4e38, -3.4e38);
    measure(-3.4e38, 3.4e38);
    // Peak-to-peak and the steps lie beyond single precision: shown with all their digits.
    const double span = double(3.4e38f) * 2;
    EXPECT_EQ(view.text[Box::XPeakToPeak], patternFormat(span, "#.###"));
    EXPECT_EQ(view.text[Box::XStepMinus], patternFormat(-span, "#.###"));
    EXPECT_EQ(view.text[Box::YStepPlus], patternFormat(span, "#.###"));
    EXPECT_EQ(view.text[Box::XPeakPlus], patternFormat(3.4e38f, "#.###"));
    for (const auto &[box, text] : view.text) {
        const bool number = box != Box::RmsAlert && box != Box::StepAlert;
        EXPECT_TRUE(!number || text.find_first_not_of("-.0123456789") == std::string::npos) << int(box) << ": " << text;
    }
    EXPECT_EQ(view.text[Box::XRms], patternFormat(double(3.4e38f), "#.####"));
}

TEST_F(Engine, AnErrorTooLargeInArcsecondsIsARefusedRead)
{
    engine.editSettings().pixel_scale = 1;
    engine.editSettings().arcsecperpixel = 100; // the largest the Setup dialog takes
    startRecording();
    measure(0.5, 0.25);
    measure(3e37, 0); // 3E+39 arcseconds: beyond what a sample holds
    EXPECT_EQ(engine.sampleCount(), 1);
    EXPECT_EQ(view.linkProblems.back(), "the guider gave an error too large to hold in arcseconds at this pixel scale");
    EXPECT_EQ(log, (EffectLog{"Temperature=12.3"}));
    EXPECT_EQ(view.text[Box::XError], "50.");
    measure(0, -2e37);
    EXPECT_EQ(engine.sampleCount(), 1);
    link.pending.clear();
    measure(1, 1);
    EXPECT_EQ(engine.sampleCount(), 2);
    EXPECT_EQ(view.linkProblems.back(), "");
}

TEST_F(Engine, PollingPeriodStaysWithinTheTimersRange)
{
    EXPECT_EQ(TrackingEngine::pollingPeriodMs(150.5), 150);
    EXPECT_EQ(TrackingEngine::pollingPeriodMs(151.5), 152);
    EXPECT_EQ(TrackingEngine::pollingPeriodMs(0), 100);
    EXPECT_EQ(TrackingEngine::pollingPeriodMs(-5), 100);
    EXPECT_EQ(TrackingEngine::pollingPeriodMs(1e12), 6000);
}

TEST(SequenceColour, CyclesFromTheFirstSequence)
{
    EXPECT_EQ(sequenceColour(1), (Rgb{100, 0, 100}));
    EXPECT_EQ(sequenceColour(2), (Rgb{0, 0, 255}));
    EXPECT_EQ(sequenceColour(3), (Rgb{0, 255, 0}));
    EXPECT_EQ(sequenceColour(4), (Rgb{100, 0, 100}));
}

} // namespace
