#pragma once

#include <optional>
#include <string>
#include <variant>

namespace velmora {

/// Dispatch identifiers of the guider's automation object.
namespace dispid {
constexpr int OpenSwitchA = 10;      ///< set True once at start-up
constexpr int OpenSwitchB = 33;      ///< set True right after OpenSwitchA
constexpr int ReadyA = 28;           ///< first readiness flag
constexpr int ReadyB = 52;           ///< second readiness flag
constexpr int GuiderXError = 50;     ///< X error, pixels
constexpr int GuiderYError = 51;     ///< Y error, pixels
constexpr int Temperature = 20;      ///< degrees Celsius
} // namespace dispid

/// A late-bound property value: what an automation property get gives back.
using LinkValue = std::variant<std::monostate, bool, double, std::string>;

/// Conversions as the automation client makes them; nullopt when the value cannot be converted.
std::optional<bool> toBool(const LinkValue &value);
std::optional<float> toSingle(const LinkValue &value);
std::optional<double> toDouble(const LinkValue &value);

/// The outcome of one property get: a value, or the reason it could not be read.
struct LinkRead {
    std::optional<LinkValue> value;
    std::string error;

    static LinkRead ok(LinkValue v) { return {std::move(v), {}}; }
    static LinkRead failed(std::string why) { return {std::nullopt, std::move(why)}; }
    explicit operator bool() const { return value.has_value(); }
};

/// The outcome of one property set: empty error means success.
struct LinkWrite {
    std::string error;

    static LinkWrite ok() { return {}; }
    static LinkWrite failed(std::string why) { return {std::move(why)}; }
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

/// The guider, reached only by dispatch identifier.
///
/// Implementations never throw: a failed access is returned as a LinkRead/LinkWrite with
/// its reason. All calls come from the user-interface thread and must return promptly.
class Link {
public:
    virtual ~Link() = default;

    /// Reads a property by dispatch identifier.
    virtual LinkRead get(int dispatchId) = 0;
    /// Sets a property by dispatch identifier.
    virtual LinkWrite set(int dispatchId, const LinkValue &value) = 0;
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
