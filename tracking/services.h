#pragma once

#include <string>

namespace velmora {

/// Time of day in seconds since midnight of the day the program started. It keeps counting
/// past 86400, so a night that crosses midnight keeps its minute marks.
class Clock {
public:
    virtual ~Clock() = default;
    virtual float seconds() = 0;
    /// Seconds on a steady clock (any origin), which a change of the system time never
    /// moves: gaps between measurements are taken from it.
    virtual double steadySeconds() = 0;
};

/// Asynchronous WAV playback by path: returns at once; a missing file plays nothing;
/// a new sound replaces one still playing.
class SoundPlayer {
public:
    virtual ~SoundPlayer() = default;
    virtual void play(const std::string &path) = 0;
};

} // namespace velmora
