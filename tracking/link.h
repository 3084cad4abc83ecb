#pragma once

#include <optional>
#include <string>
#include <utility>

namespace velmora {

/// One fresh measurement of the guider: its X and Y errors in pixels.
struct Measurement {
    double x = 0;
    double y = 0;

    bool operator==(const Measurement &) const = default;
};

/// What one poll of the guider gave: a fresh measurement, nothing new yet, or the reason the
/// guider could not be read.
class PollResult {
public:
    enum class Kind { NotReady, Measured, Failed };

    static PollResult notReady() { return {Kind::NotReady, {}, {}}; }
    static PollResult measured(Measurement m) { return {Kind::Measured, m, {}}; }
    static PollResult failed(std::string why) { return {Kind::Failed, {}, std::move(why)}; }

    Kind kind() const { return m_kind; }
    /// The measurement; only when kind() is Measured.
    const Measurement &measurement() const { return m_measurement; }
    /// Why the poll failed; only when kind() is Failed.
    const std::string &error() const { return m_error; }

private:
    PollResult(Kind kind, Measurement m, std::string error)
        : m_kind(kind), m_measurement(m), m_error(std::move(error))
    {
    }
    Kind m_kind;
    Measurement m_measurement;
    std::string m_error;
};

/// What the status line says when the guider gives a value no measurement can hold.
namespace unusable {
inline constexpr const char *ReadinessFlag = "the guider gave a readiness flag that is not True or False";
inline constexpr const char *XError = "the guider gave an X error that is not a number";
inline constexpr const char *YError = "the guider gave a Y error that is not a number";
} // namespace unusable

/// The outcome of opening the link: empty error means success.
struct OpenResult {
    std::string error;

    static OpenResult ok() { return {}; }
    static OpenResult failed(std::string why) { return {std::move(why)}; }
    explicit operator bool() const { return error.empty(); }
};

/// What the guider is doing when it is not simply measuring: "star lost", "guiding paused"...
struct GuiderState {
    std::string what;      ///< empty: measuring as usual
    std::string detail;    ///< said after `what` on the status line, e.g. " at frame 812"
    double ageSeconds = 0; ///< how long ago the guider got into this state
    std::string warning{}; ///< the guider's own latest warning since it last guided, if any

    bool operator==(const GuiderState &) const = default;
};

/// The guider, as the tick sees it.
///
/// Implementations never throw: a failure comes back as a result with its reason. All calls
/// come from the user-interface thread and must return promptly.
class Link {
public:
    virtual ~Link() = default;

    /// Connects to the guider, once at start-up (and again after a failure, when the user
    /// retries); measurements are offered only after it succeeded.
    virtual OpenResult open() = 0;
    /// The next fresh measurement, each one handed out once, in the order the guider made them.
    virtual PollResult poll() = 0;
    /// The camera's temperature in degrees Celsius; nothing when the guider has none to give.
    virtual std::optional<double> temperature() = 0;
    /// The guider's own pixel scale in arcseconds per pixel, as it last reported it; nothing
    /// when it has none (no focal length known) or cannot tell.
    virtual std::optional<double> pixelScale() const { return std::nullopt; }
    /// A short name for messages, e.g. "the simulated guider" or "PHD2 at 127.0.0.1:4400".
    virtual std::string describe() const = 0;
    /// Something the user should see about the link now (reconnecting, steps dropped...);
    /// empty when all is well. The main window shows it without moving its controls.
    virtual std::string statusText() const { return {}; }
    /// The guider's own state, as far as the link knows it.
    virtual GuiderState guiderState() const { return {}; }
    /// A recording starts: measurements the guider made before now belong to no recording,
    /// so a link that keeps them waiting forgets them.
    virtual void recordingStarted() {}
};

} // namespace velmora
