#pragma once

#include "link.h"
#include "sample_table.h"
#include "services.h"
#include "tracking_state.h"
#include "tracking_view.h"

#include <string>

namespace velmora {

/// The tracking engine: live settings, the current recording, its statistics and alerts.
/// Qt-free; it reaches the outside only through the link, the clock, the sound player and
/// the view.
class TrackingEngine {
public:
    TrackingEngine(Link &link, Clock &clock, SoundPlayer &sound, TrackingView &view,
                   std::string rmsSoundPath, std::string deviationSoundPath);

    LiveSettings settings;
    RecordingState rec;
    Statistics stats;
    SampleTable track_data;

    /// Sets the two start-up switches (10, then 33). The error says why the link failed.
    LinkWrite open_link();
    /// Gives the live settings and the recording state their start-up values.
    void startUpInitialise();

    /// Start Recording, step 2: column 4 of rows 1 to 2000 back to 0.
    void clearMinuteMarks();
    /// Start Recording, steps 5 and 6: the next tick starts the sums afresh; the link forgets
    /// the measurements it holds from before.
    void armRecording();
    /// Start Recording, steps 10 and 11.
    void markRecordingStart();

    /// The polling tick.
    void Timer1_Timer();

    /// Polling period for the timer from a setting value: rounded half to even and kept
    /// within 100..6000 ms so a period from a settings file never makes a busy loop.
    static int pollingPeriodMs(double value);

    /// True when alerts may fire at this sample count.
    bool alertGateOpen() const;

private:
    bool readMeasurement(float &x, float &y);
    void takeMeasurement(float x, float y);
    void firstSampleResetX();
    void firstSampleResetY();
    void updateRms();
    void statusAndRmsAlert();
    void deviationAlert();
    void peaksAndSteps(Graph axis);
    void minuteMark();
    void draw_line();
    void showTemperature();
    void reportLink(const std::string &problem);
    std::optional<bool> readFlag(int dispatchId);

    Link &m_link;
    Clock &m_clock;
    SoundPlayer &m_sound;
    TrackingView &m_view;
    std::string m_rmsSound;
    std::string m_deviationSound;
    double m_lastTakenAt = 0;  ///< steady clock at the latest measurement (or at Start Recording)
    std::string m_linkProblem; ///< last problem told to the view
    std::string m_tickProblem; ///< problem met during the current tick
};

} // namespace velmora
