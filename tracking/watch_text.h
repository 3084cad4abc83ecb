#pragma once

#include "link.h"

#include <string>

namespace velmora {

/// A clock reading (seconds since midnight of the start day, counting on) as "22:41:07".
std::string timeOfDayText(float clockSeconds);

/// A stretch of time as the status line says it: "45 s", "2 min 5 s", "1 h 12 min".
std::string durationText(double seconds);

/// What the status line says about the guider's state: "PHD2 at 127.0.0.1:4400: star lost at
/// frame 812 (since 22:41:07)", then the guider's warning if it gave one ("; it says \"...\"");
/// empty while it measures as usual. `sinceClock` is the engine
/// clock's reading when the state began.
std::string guiderStateText(const std::string &linkName, const GuiderState &state, float sinceClock);

/// The facts an alarm text is made of.
struct SilenceFacts {
    double silentSeconds = 0;
    GuiderState state;         ///< what the guider says it does
    float stateSince = 0;      ///< clock reading when that state began
    bool hadMeasurement = false;
    float lastMeasurementAt = 0; ///< or the recording's start when none came
};

/// The status line during the alarm: "No guider measurement for 45 s — star lost at 22:41:07".
std::string alarmText(const SilenceFacts &facts);

/// The status line once measurements are back: "Guider measurements back at 22:43:10, after
/// 1 min 12 s without".
std::string recoveryText(float backAt, double silentSeconds);

} // namespace velmora
