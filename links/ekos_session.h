#pragma once

#include "link.h"

#include <cstddef>
#include <deque>
#include <optional>
#include <string>
#include <vector>

namespace velmora {

/// Ekos' guide states, in the order of its enum (value 0 first); later versions append.
enum class EkosGuideState {
    Idle, Aborted, Connected, Disconnected, Capture, Looping, Dark, Subframe, StarSelect, Calibrating,
    CalibrationError, CalibrationSuccess, Guiding, Suspended, Reacquire, Dithering, ManualDithering,
    DitheringError, DitheringSuccess, DitheringSettle,
};
constexpr int EkosGuideStateCount = 20;

/// The state as Ekos' guide module names it ("Guiding", "Suspended", "Settling"...).
std::string ekosStateName(EkosGuideState state);

/// One argument of a D-Bus signal or reply, as far as the decoding needs to know it.
struct BusValue {
    enum class Type { Double, Int32, Struct, Other };
    Type type = Type::Other;
    double number = 0;            ///< Double and Int32
    std::vector<BusValue> fields; ///< Struct
    std::string signature;        ///< the D-Bus signature, for any type

    static BusValue real(double v) { return {Type::Double, v, {}, "d"}; }
    static BusValue int32(int v) { return {Type::Int32, double(v), {}, "i"}; }
    static BusValue structure(std::vector<BusValue> fields);
    static BusValue other(std::string signature) { return {Type::Other, 0, {}, std::move(signature)}; }
};

/// newAxisDelta(double ra, double de): the guide error in arcseconds; nothing unless exactly
/// two finite doubles.
std::optional<Measurement> decodeAxisDelta(const std::vector<BusValue> &arguments);
/// newStatus((i)) or the status property: a known guide state; nothing for another shape or
/// a value beyond the known ones. A bare int is taken as well as the one-int struct.
std::optional<EkosGuideState> decodeGuideState(const std::vector<BusValue> &arguments);

/// A pixel value that, scaled by `arcsecPerPixel` in single precision as a sample is, gives
/// back `arcsec` in single precision: exactly where such a value exists, else the nearest that
/// shows the same thousandths. So Ekos' arcseconds are shown and saved as Ekos gave them.
double pixelsFor(double arcsec, double arcsecPerPixel);

/// What happened on the bus, for the status line and tests.
struct EkosCounters {
    long frames = 0;    ///< newAxisDelta signals taken
    long malformed = 0; ///< signals skipped: wrong arguments, not a number, unknown state
    long dropped = 0;   ///< frames dropped because the queue was full
    long stale = 0;     ///< frames discarded as from before a recording
};

/// The Ekos link without the bus: KStars' presence, the guide module's, its frames and states.
/// Each newAxisDelta is one measurement, waiting in a bounded queue for its tick, in order.
class EkosSession {
public:
    explicit EkosSession(std::size_t queueBound = 15000);

    /// KStars holds its bus name, or no longer does. A new KStars must show its guide module
    /// again; the frames already received still wait for their ticks.
    void kstarsRunning(bool running, double now);
    /// The guide module answered, or KStars said it has no such object.
    void guideModule(bool started, double now);
    void axisDelta(const std::vector<BusValue> &arguments, double now);
    void status(const std::vector<BusValue> &arguments, double now);
    /// A recording starts: frames waiting from before are discarded as stale.
    void recordingStarted();

    /// The oldest waiting frame in pixels at `arcsecPerPixel` (X: RA, Y: Dec).
    PollResult poll(double arcsecPerPixel);
    /// What Ekos does when it is not guiding, in its own words, and for how long at `now`;
    /// empty while it guides, before it has said, or without KStars.
    GuiderState guiderState(double now) const;
    /// "KStars is not running", "Ekos guide module not started", or the scale, then the counts.
    std::string statusText(double arcsecPerPixel) const;

    const EkosCounters &counters() const { return m_counters; }
    std::size_t waitingFrames() const { return m_frames.size(); }
    bool kstarsRunning() const { return m_kstars; }
    std::optional<bool> guideModuleStarted() const { return m_module; }

private:
    void setState(EkosGuideState state, double now);

    std::size_t m_bound;
    std::deque<Measurement> m_frames; ///< arcseconds, RA and Dec
    EkosCounters m_counters;
    bool m_kstars = false;
    std::optional<bool> m_module;     ///< not known until it answers
    std::optional<EkosGuideState> m_state;
    double m_stateSince = 0;
};

} // namespace velmora
