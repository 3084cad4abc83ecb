#pragma once

#include <array>
#include <optional>

namespace velmora {

/// How the no-measurement alarm is set up.
struct NoDataAlarmSettings {
    double thresholdSeconds = 0;  ///< silence longer than this raises the alarm; 0: never
    double guideCycleSeconds = 0; ///< the guider's own cycle when known (simulator, replay)
    double repeatSeconds = 30;    ///< while the alarm lasts, its sound comes back this often
};

/// What one tick did to the alarm.
enum class AlarmChange {
    None,
    Raised,   ///< no measurement for longer than the threshold
    Repeated, ///< still none, another repeat interval has passed
    Ended,    ///< a measurement came back
    Cleared,  ///< the recording ended or alerts were turned off: the alarm goes quietly
};

/// The rule of the no-measurement alarm, fed by the polling tick with the clock's steady
/// seconds (setting the system time neither raises it nor holds it back). It only ever raises while a recording runs with alerts enabled. A guider whose
/// own cycle is long never raises it between two regular measurements: the threshold is at
/// least a few guide cycles, the known one or the one seen between recent measurements.
class NoDataAlarm {
public:
    /// The threshold covers at least this many guide cycles.
    static constexpr int CyclesOfSilence = 3;

    explicit NoDataAlarm(NoDataAlarmSettings settings = {}) : m_settings(settings) {}

    void configure(NoDataAlarmSettings settings) { m_settings = settings; }
    const NoDataAlarmSettings &settings() const { return m_settings; }

    /// A recording starts at `now`: silence counts from here.
    void recordingStarted(double now);
    /// The recording ended: Cleared when an alarm was up, None otherwise.
    AlarmChange recordingEnded();
    /// One polling tick at `now`; `measured` when it took a fresh measurement.
    AlarmChange tick(double now, bool measured, bool alertsEnabled);

    bool recording() const { return m_recording; }
    bool active() const { return m_active; }
    /// Seconds without a measurement at `now` (counted from the recording's start when none came).
    double silentSeconds(double now) const { return now - m_last; }
    /// When the last measurement came, or the recording started when none came yet.
    double lastMeasurementAt() const { return m_last; }
    /// True once this recording has had a measurement.
    bool hadMeasurement() const { return m_hadMeasurement; }
    /// The silence that raises the alarm now; 0 when it is off.
    double effectiveThresholdSeconds() const;

    /// The end of the latest alarm: when measurements came back and after how long a silence.
    struct Recovery {
        double at = 0;
        double silentSeconds = 0;
    };
    const std::optional<Recovery> &lastRecovery() const { return m_recovery; }

private:
    void learnInterval(double seconds);
    double typicalInterval() const;

    NoDataAlarmSettings m_settings;
    bool m_recording = false;
    bool m_active = false;
    bool m_hadMeasurement = false;
    double m_last = 0;      ///< the latest measurement, or the recording's start
    double m_lastSound = 0; ///< when the alarm last sounded
    std::optional<Recovery> m_recovery;

    /// Recent gaps between regular measurements (an alarm's silence is not one of them).
    std::array<double, 9> m_intervals{};
    std::size_t m_intervalCount = 0;
    std::size_t m_nextInterval = 0;
};

} // namespace velmora
