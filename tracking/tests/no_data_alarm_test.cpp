// The no-measurement alarm, driven through the engine's tick with a hand-moved clock.

#include "engine_over_fakes.h"
#include "no_data_alarm.h"
#include "simulated_guider.h"
#include "watch_text.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

class Alarm : public ::testing::Test, protected EngineOverFakes {
protected:
    Alarm()
    {
        clock.now = 22 * 3600 + 40 * 60; // 22:40:00
        engine.openLink();
        engine.startUpInitialise();
        engine.setNoDataAlarm({30, 0, 20}, "stopped");
        engine.editSettings().abort_enable_mode = 1;
    }

    /// Ticks every `step` seconds for `seconds`, without a measurement.
    void silence(float seconds, float step = 1)
    {
        for (float t = 0; t < seconds; t += step) {
            clock.now += step;
            engine.tick();
        }
    }

    void measure(float after = 2)
    {
        clock.now += after;
        link.add(0.1, -0.1);
        engine.tick();
    }

    int count(const std::string &entry) const { return int(std::count(log.begin(), log.end(), entry)); }
};

TEST_F(Alarm, RaisedOnceTheSilenceExceedsTheThresholdThenRepeatsAndEndsWithAMeasurement)
{
    engine.startRecording();
    measure();                                 // 22:40:02
    silence(30);                               // exactly 30 s: not longer than the threshold
    EXPECT_EQ(count("alarm raised"), 0);
    EXPECT_FALSE(engine.noDataAlarm().active());

    silence(1);                                // 31 s
    EXPECT_EQ(count("alarm raised"), 1);
    EXPECT_EQ(count("sound stopped"), 1);
    EXPECT_EQ(view.alarmTexts.back(), "No guider measurement for 31 s \u2014 the last one came at 22:40:02");
    EXPECT_EQ(engine.watchText(), view.alarmTexts.back());

    silence(14);                               // the text follows the clock
    EXPECT_EQ(engine.watchText(), "No guider measurement for 45 s \u2014 the last one came at 22:40:02");
    silence(5);
    EXPECT_EQ(count("alarm repeated"), 0);
    silence(1);                                // 20 s after the first sound: the first repeat
    EXPECT_EQ(count("alarm repeated"), 1);
    silence(40);                               // a steady interval
    EXPECT_EQ(count("alarm repeated"), 3);
    EXPECT_EQ(count("sound stopped"), 4);

    measure(1);                                // 22:41:34, after 92 s
    EXPECT_EQ(count("alarm ended"), 1);
    EXPECT_FALSE(engine.noDataAlarm().active());
    EXPECT_EQ(view.alarmTexts.back(), "Guider measurements back at 22:41:34, after 92 s without");
    EXPECT_EQ(count("sound stopped"), 4);      // the end is silent
    clock.now += 59;
    EXPECT_EQ(engine.watchText(), "Guider measurements back at 22:41:34, after 92 s without");
    clock.now += 1;
    EXPECT_EQ(engine.watchText(), "");
    EXPECT_EQ(engine.sampleCount(), 2);        // the alarm takes nothing from the samples
}

TEST_F(Alarm, NamesWhatTheGuiderSaysItDoes)
{
    engine.startRecording();
    measure();
    link.state = {"star lost", " at frame 812", 5};
    silence(31);
    EXPECT_EQ(view.alarmTexts.back(), "No guider measurement for 31 s \u2014 star lost at 22:40:28");
}

TEST_F(Alarm, CountsFromTheRecordingsStartWhenNoMeasurementCame)
{
    engine.startRecording();
    silence(31);
    EXPECT_EQ(view.alarmTexts.back(),
              "No guider measurement for 31 s \u2014 none since the recording started at 22:40:00");
}

TEST_F(Alarm, NeverWithoutARecordingNorWithAlertsDisabled)
{
    silence(120);                              // no recording yet: ticks change nothing
    EXPECT_EQ(count("alarm raised"), 0);

    engine.startRecording();
    measure();
    engine.editSettings().abort_enable_mode = 0;
    silence(120);
    EXPECT_EQ(count("alarm raised"), 0);
    engine.editSettings().abort_enable_mode = 2; // only 1 enables alerts
    silence(10);
    EXPECT_EQ(count("alarm raised"), 0);

    // Turned on again during the silence: raised at the next tick.
    engine.editSettings().abort_enable_mode = 1;
    silence(1);
    EXPECT_EQ(count("alarm raised"), 1);
    // Turned off during the alarm: it goes quietly.
    engine.editSettings().abort_enable_mode = 0;
    silence(60);
    EXPECT_EQ(count("alarm cleared"), 1);
    EXPECT_EQ(count("sound stopped"), 1);
    EXPECT_EQ(engine.watchText(), "");
}

TEST_F(Alarm, EndRecordingClearsTheAlarmAndTheNextRecordingStartsAfresh)
{
    engine.startRecording();
    silence(40);
    ASSERT_TRUE(engine.noDataAlarm().active());
    engine.endRecording();
    EXPECT_EQ(count("alarm cleared"), 1);
    EXPECT_EQ(view.alarmTexts.back(), "");
    EXPECT_EQ(engine.watchText(), "");

    clock.now += 600;
    engine.startRecording();
    silence(30);
    EXPECT_FALSE(engine.noDataAlarm().active()); // the silence between recordings does not count
}

TEST_F(Alarm, SettingTheSystemTimeNeitherRaisesNorHoldsItBack)
{
    engine.startRecording();
    measure();                                 // 22:40:02
    clock.stepTimeOfDay(600);                  // the clock is put 10 min forward
    silence(2);
    EXPECT_EQ(count("alarm raised"), 0);
    measure();

    clock.stepTimeOfDay(-3600);                // an hour back during the silence
    silence(31);
    EXPECT_EQ(count("alarm raised"), 1);
    // Its times are the time of day now shown, counted back by the silence.
    EXPECT_EQ(view.alarmTexts.back(), "No guider measurement for 31 s \u2014 the last one came at 21:50:06");
}

TEST_F(Alarm, ThresholdZeroTurnsItOff)
{
    engine.setNoDataAlarm({0, 0, 20}, "stopped");
    engine.startRecording();
    silence(600, 5);
    EXPECT_EQ(count("alarm raised"), 0);
}

TEST_F(Alarm, ExistingAlertsAreUntouched)
{
    // The same recording with and without the alarm gives the same boxes, sounds and samples.
    const auto run = [this](double threshold) {
        engine.setNoDataAlarm({threshold, 0, 20}, "stopped");
        engine.editSettings().abort_delay = 0;
        engine.editSettings().x_abort = 0.05;
        log.clear();
        engine.startRecording();
        measure();
        silence(5);
        measure(); // rms over 0.05: "rms X Error" and its sound
        EffectLog effects = log;
        engine.endRecording();
        return effects;
    };
    const EffectLog off = run(0);
    const EffectLog on = run(30);
    EXPECT_EQ(on, off);
    EXPECT_EQ(std::count(on.begin(), on.end(), "sound ae35"), 2);
}

TEST(NoDataAlarmWithSimulator, ADropOutRaisesTheAlarmWithSoundAndTextThenMeasurementsEndIt)
{
    // One measurement a second; 60 s without any from 10 s on; polled five times a second.
    double steady = 0;
    SimulatedGuider sim({1.0, 1, 10, 60}, [&steady] { return steady; });
    EffectLog log;
    ManualClock clock;
    clock.now = 3600;
    RecordingSound sound{log};
    RecordingView view{log};
    TrackingEngine engine{sim, clock, sound, view, "ae35", "sorry"};
    ASSERT_TRUE(engine.openLink());
    engine.startUpInitialise();
    engine.editSettings().abort_enable_mode = 1;
    engine.setNoDataAlarm({30, 1.0, 30}, "stopped");
    engine.startRecording();

    std::vector<std::string> alarms;
    for (int tick = 1; tick <= 5 * 90; ++tick) {
        steady = tick / 5.0;
        clock.now = float(3600 + tick / 5.0);
        const std::size_t before = log.size();
        engine.tick();
        for (std::size_t k = before; k < log.size(); ++k) {
            if (log[k].rfind("alarm ", 0) == 0 || log[k] == "sound stopped")
                alarms.push_back(std::to_string(tick / 5) + "s " + log[k]);
        }
    }
    // Last measurement at 10 s; raised at the first tick past 40 s, repeated 30 s later;
    // the measurement at 71 s ends it.
    EXPECT_EQ(alarms, (std::vector<std::string>{"40s sound stopped", "40s alarm raised", "70s sound stopped",
                                                "70s alarm repeated", "71s alarm ended"}));
    EXPECT_EQ(view.alarmTexts[0], "No guider measurement for 30 s \u2014 star lost at 01:00:10");
    EXPECT_EQ(view.alarmTexts.back(), "Guider measurements back at 01:01:11, after 61 s without");
}

TEST(NoDataAlarmRule, ALongGuideCycleRaisesTheThreshold)
{
    // Known cycle: a replay of one row every 20 s waits at least three cycles.
    NoDataAlarm known({30, 20, 30});
    EXPECT_EQ(known.effectiveThresholdSeconds(), 60);
    known.recordingStarted(0);
    EXPECT_EQ(known.tick(0, true, true), AlarmChange::None);
    EXPECT_EQ(known.tick(40, false, true), AlarmChange::None); // one cycle late is no alarm
    EXPECT_EQ(known.tick(59, false, true), AlarmChange::None);
    EXPECT_EQ(known.tick(61, false, true), AlarmChange::Raised);

    // Seen cycle: a guider measuring every 25 s teaches the rule its pace.
    NoDataAlarm seen({30, 0, 30});
    seen.recordingStarted(0);
    for (int k = 0; k <= 4; ++k)
        EXPECT_EQ(seen.tick(float(25 * k), true, true), AlarmChange::None);
    EXPECT_EQ(seen.effectiveThresholdSeconds(), 75);
    EXPECT_EQ(seen.tick(100 + 74, false, true), AlarmChange::None);
    EXPECT_EQ(seen.tick(100 + 76, false, true), AlarmChange::Raised);
    // The alarm's own silence teaches nothing.
    EXPECT_EQ(seen.tick(400, true, true), AlarmChange::Ended);
    EXPECT_EQ(seen.effectiveThresholdSeconds(), 75);

    // A fast guider keeps the user's threshold: it is never lowered.
    NoDataAlarm fast({30, 0.5, 30});
    EXPECT_EQ(fast.effectiveThresholdSeconds(), 30);
}

TEST(NoDataAlarmRule, TheMedianIgnoresAnOddGapAndABurst)
{
    NoDataAlarm alarm({30, 0, 30});
    alarm.recordingStarted(0);
    float t = 0;
    const float gaps[] = {2, 2, 0.2f, 0.2f, 2, 29, 2, 2, 2};
    alarm.tick(t, true, true);
    for (float gap : gaps)
        alarm.tick(t += gap, true, true);
    EXPECT_EQ(alarm.effectiveThresholdSeconds(), 30);
}

TEST(WatchText, TimesAndDurations)
{
    EXPECT_EQ(timeOfDayText(22 * 3600 + 41 * 60 + 7.9f), "22:41:07");
    EXPECT_EQ(timeOfDayText(86400 + 65), "00:01:05"); // past midnight
    EXPECT_EQ(timeOfDayText(-3), "00:00:00");
    EXPECT_EQ(durationText(45.7), "45 s");
    EXPECT_EQ(durationText(119), "119 s");
    EXPECT_EQ(durationText(125), "2 min 5 s");
    EXPECT_EQ(durationText(4330), "1 h 12 min");
    EXPECT_EQ(guiderStateText("PHD2 at 127.0.0.1:4400", {"star lost", " at frame 812", 0}, 81667),
              "PHD2 at 127.0.0.1:4400: star lost at frame 812 (since 22:41:07)");
    EXPECT_EQ(guiderStateText("the simulated guider", {"star lost", "", 0}, 0),
              "The simulated guider: star lost (since 00:00:00)");
    EXPECT_EQ(guiderStateText("PHD2", {"guiding stopped", "", 0, "Camera disconnected"}, 81667),
              "PHD2: guiding stopped (since 22:41:07); it says \"Camera disconnected\"");
    EXPECT_EQ(guiderStateText("PHD2", {}, 0), "");
}

} // namespace
