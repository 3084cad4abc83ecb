/*
 * Judges from polling ticks whether a running recording has been silent too long. tick() moves the
 * alarm between quiet and active and returns the change, while the gaps between measurements feed
 * a small ring whose median can lengthen the threshold.
 */
#include "no_data_alarm.h"

#include <algorithm>

namespace velmora {

void NoDataAlarm::recordingStarted(double now)
{
    // The learned intervals are kept, so a new recording starts with the cadence already seen.
    m_recording = true;
    m_active = false;
    m_hadMeasurement = false;
    m_last = now;
    m_recovery.reset();
}

AlarmChange NoDataAlarm::recordingEnded()
{
    const bool wasActive = m_active;
    m_recording = false;
    m_active = false;
    return wasActive ? AlarmChange::Cleared : AlarmChange::None;
}

AlarmChange NoDataAlarm::tick(double now, bool measured, bool alertsEnabled)
{
    if (!m_recording)
        return AlarmChange::None;
    if (measured) {
        // Must be taken before m_last moves to `now`, or the gap would read 0.
        const double silence = silentSeconds(now);
        const bool ended = m_active;
        if (ended)
            m_recovery = Recovery{now, silence};
        else if (m_hadMeasurement)
            learnInterval(silence);
        m_active = false;
        m_hadMeasurement = true;
        m_last = now;
        return ended ? AlarmChange::Ended : AlarmChange::None;
    }

    const double threshold = effectiveThresholdSeconds();
    if (!alertsEnabled || threshold <= 0) {
        const bool wasActive = m_active;
        m_active = false;
        return wasActive ? AlarmChange::Cleared : AlarmChange::None;
    }
    if (!m_active) {
        if (silentSeconds(now) <= threshold)
            return AlarmChange::None;
        m_active = true;
        // Repeats count from the last sounding, so the first one comes repeatSeconds after the
        // alarm was raised.
        m_lastSound = now;
        return AlarmChange::Raised;
    }
    if (now - m_lastSound < m_settings.repeatSeconds)
        return AlarmChange::None;
    m_lastSound = now;
    return AlarmChange::Repeated;
}

double NoDataAlarm::effectiveThresholdSeconds() const
{
    if (!(m_settings.thresholdSeconds > 0))
        return 0;
    const double cycle = std::max(m_settings.guideCycleSeconds, typicalInterval());
    // A threshold of 10 with a cycle of 5 gives 15; with a cycle of 2 it stays 10.
    return std::max(m_settings.thresholdSeconds, CyclesOfSilence * cycle);
}

void NoDataAlarm::learnInterval(double seconds)
{
    m_intervals[m_nextInterval] = seconds;
    m_nextInterval = (m_nextInterval + 1) % m_intervals.size();
    m_intervalCount = std::min(m_intervalCount + 1, m_intervals.size());
}

double NoDataAlarm::typicalInterval() const
{
    // The median: a burst of queued measurements or an odd lost frame does not move it.
    if (m_intervalCount == 0)
        return 0;
    // Sorts a copy, because m_intervals must stay in ring order for the oldest gap to be
    // overwritten next.
    std::array<double, 9> sorted = m_intervals;
    const auto end = sorted.begin() + std::ptrdiff_t(m_intervalCount);
    std::sort(sorted.begin(), end);
    // An even count takes the upper middle: gaps 2 and 4 give 4.
    return sorted[m_intervalCount / 2];
}

} // namespace velmora
