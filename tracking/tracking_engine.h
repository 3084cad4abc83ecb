#pragma once

#include "axis_names.h"
#include "link.h"
#include "no_data_alarm.h"
#include "recording_journal.h"
#include "sample_table.h"
#include "services.h"
#include "shown_numbers.h"
#include "tracking_state.h"
#include "tracking_view.h"

#include <string>

namespace velmora {

namespace test {
struct EngineProbe; // lets tests put the engine into states that take long to reach
}

/// The tracking engine: live settings, the current recording, its statistics and alerts.
/// Qt-free; it reaches the outside only through the link, the clock, the sound player, the
/// view and the journal.
class TrackingEngine {
public:
    /// `tableRows`: the rows of `sampleTable`; fewer than 15000 only in tests.
    TrackingEngine(Link &link, Clock &clock, SoundPlayer &sound, TrackingView &view,
                   std::string rmsSoundPath, std::string deviationSoundPath, int tableRows = SampleTable::Rows);

    /// Where every sample is written as it is taken; none until this is called.
    void setJournal(RecordingJournal &journal) { m_journal = &journal; }

    /// The axes the guider's errors lie along, which every text naming an axis follows
    /// (camera X and Y until set); set before the windows are made.
    void setAxes(GuideAxes axes) { m_axisNames = &velmora::axisNames(axes); }
    const AxisNames &axisNames() const { return *m_axisNames; }

    /// The live settings every tick reads.
    const LiveSettings &settings() const { return m_settings; }
    /// The live settings, for the Setup dialog's steps to change.
    LiveSettings &editSettings() { return m_settings; }
    const RecordingState &recording() const { return m_rec; }
    const Statistics &statistics() const { return m_stats; }
    /// The recorded samples, rows 1 to sampleCount().
    const SampleTable &sampleTable() const { return m_sampleTable; }
    /// Samples in the current recording; also the row of the latest one.
    int sampleCount() const { return m_rec.sampleCount; }

    /// Opens the link. The error says why the link failed.
    OpenResult openLink();
    /// Gives the live settings and the recording state their start-up values.
    void startUpInitialise();

    /// Starts a recording: no samples, sequence 1, the sums start afresh with the next tick,
    /// the link forgets the measurements it holds from before, and the gap before the first
    /// sample counts from now. The minute marks of every row go, so a redraw never shows the
    /// marks of an earlier, longer recording.
    void startRecording();
    /// Ends a recording once its samples were offered for saving: no samples, sequence 1.
    /// Its journal stays unless the samples were saved or discarded.
    void endRecording();
    /// The table is full and its samples were saved (or stay in the journal): a new recording
    /// follows at once, as Start Recording's would, but as the same night's watch: the link
    /// keeps the steps it holds and the no-measurement alarm goes on counting.
    void rollOverRecording();
    /// The samples were discarded: the next tick starts the sums afresh; the journal goes.
    void discardRecording();
    /// The samples are saved in a file: the journal goes.
    void samplesSaved();

    /// The polling tick.
    void tick();

    /// Polling period for the timer from a setting value: rounded half to even and kept
    /// within 100..6000 ms so a period from a settings file never makes a busy loop.
    static int pollingPeriodMs(double value);

    /// True when alerts may fire at this sample count.
    bool alertGateOpen() const;

    /// Sets up the no-measurement alarm and its sound; until then it is off.
    void setNoDataAlarm(NoDataAlarmSettings settings, std::string soundPath);
    const NoDataAlarm &noDataAlarm() const { return m_alarm; }
    /// The watch's word for the status line now: the alarm while it lasts, then for a while
    /// that measurements are back; empty otherwise.
    std::string watchText() const;
    /// What the guider is doing and since when; empty while it measures as usual.
    std::string guiderStateLine() const;

    /// How long the status line says that measurements are back.
    static constexpr double RecoveryNoteSeconds = 60;

    /// The guider's own pixel scale (PHD2's), rounded to 4 decimals, becomes the live
    /// arcsec/pixel when it differs from it, so Setup shows it; whether errors are scaled
    /// stays the person's choice. Nothing changes when the person set a scale in this run,
    /// when the scale lies outside Setup's 0.01 to 100, or while pixel scaling is locked
    /// (more than two samples in the recording: one recording keeps one unit). True when
    /// the setting changed.
    bool takeGuiderPixelScale();
    /// The person set arcsec/pixel (typed it, or saved another from the settings file): the
    /// guider's scale no longer replaces it in this run.
    void personSetPixelScale() { m_personSetPixelScale = true; }
    bool pixelScaleSetByPerson() const { return m_personSetPixelScale; }

private:
    friend struct test::EngineProbe;

    /// What every new recording starts with: an empty table, sequence 1, a fresh journal.
    void beginRecording();
    bool readMeasurement(float &x, float &y);
    void takeMeasurement(float x, float y);
    void firstSampleResetX();
    void firstSampleResetY();
    void updateRms();
    void statusAndRmsAlert();
    void deviationAlert();
    void peaksAndSteps(Graph axis);
    void minuteMark();
    void markMinute();
    void showTemperature();
    void reportLink(const std::string &problem);
    void watch(bool measured);
    void tellAlarm(AlarmChange change);

    LiveSettings m_settings;
    RecordingState m_rec;
    Statistics m_stats;
    SampleTable m_sampleTable;

    Link &m_link;
    Clock &m_clock;
    SoundPlayer &m_sound;
    TrackingView &m_view;
    ShownNumbers m_shownNumbers;
    NoJournal m_noJournal;
    RecordingJournal *m_journal = &m_noJournal;
    std::string m_rmsSound;
    std::string m_deviationSound;
    std::string m_alarmSound;
    NoDataAlarm m_alarm;
    double m_lastTakenAt = 0;  ///< steady clock at the latest measurement (or at Start Recording)
    std::string m_linkProblem; ///< last problem told to the view
    std::string m_tickProblem; ///< problem met during the current tick
    bool m_personSetPixelScale = false;
    const AxisNames *m_axisNames = &velmora::axisNames(GuideAxes::Camera);
};

} // namespace velmora
