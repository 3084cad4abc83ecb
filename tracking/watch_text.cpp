/*
 * Turns clock readings, durations and guider facts into status line sentences. The two number
 * formatters at the top feed the three sentence builders below, so times and durations are rounded
 * down the same way everywhere. Nothing is stored between calls.
 */
#include "watch_text.h"

#include <cmath>
#include <cstdio>

namespace velmora {

std::string timeOfDayText(float clockSeconds)
{
    // NaN and infinity have no value as a long, so they become 0 before the cast, as negatives do.
    const long total = std::isfinite(clockSeconds) && clockSeconds > 0 ? long(std::floor(clockSeconds)) : 0;
    // A night that runs past midnight wraps: 90000 s leaves 3600 and reads 01:00:00.
    const long inDay = total % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", inDay / 3600, inDay / 60 % 60, inDay % 60);
    return text;
}

std::string durationText(double seconds)
{
    const long s = std::isfinite(seconds) && seconds > 0 ? long(std::floor(seconds)) : 0;
    if (s < 120)
        return std::to_string(s) + " s";
    if (s < 3600)
        return std::to_string(s / 60) + " min " + std::to_string(s % 60) + " s";
    // From 3600 s on the seconds are dropped: 3700 s gives "1 h 1 min".
    return std::to_string(s / 3600) + " h " + std::to_string(s / 60 % 60) + " min";
}

std::string guiderStateText(const std::string &linkName, const GuiderState &state, float sinceClock)
{
    if (state.what.empty())
        return {};
    std::string name = linkName;
    if (!name.empty() && name[0] >= 'a' && name[0] <= 'z')
        name[0] = char(name[0] - 'a' + 'A');
    std::string text = name + ": " + state.what + state.detail + " (since " + timeOfDayText(sinceClock) + ")";
    if (!state.warning.empty())
        text += "; it says \"" + state.warning + "\"";
    return text;
}

std::string alarmText(const SilenceFacts &facts)
{
    std::string text = "No guider measurement for " + durationText(facts.silentSeconds) + " \u2014 ";
    // A state given by the guider takes precedence over the measurement times below.
    if (!facts.state.what.empty())
        return text + facts.state.what + " at " + timeOfDayText(facts.stateSince);
    if (facts.hadMeasurement)
        return text + "the last one came at " + timeOfDayText(facts.lastMeasurementAt);
    return text + "none since the recording started at " + timeOfDayText(facts.lastMeasurementAt);
}

std::string recoveryText(float backAt, double silentSeconds)
{
    return "Guider measurements back at " + timeOfDayText(backAt) + ", after " + durationText(silentSeconds)
           + " without";
}

} // namespace velmora
