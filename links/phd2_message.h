#pragma once

#include "axis_names.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// One line from PHD2's event server, as far as a monitor cares.
struct Phd2Message {
    enum class Kind {
        GuideStep,    ///< one fresh measurement: dx, dy along the chosen axes
        Event,        ///< a known event that makes no measurement
        UnknownEvent, ///< an event this program does not know (a newer PHD2)
        Reply,        ///< the answer to one of our requests
        Malformed,    ///< not a JSON object, or a GuideStep without usable offsets on the chosen axes
    };

    Kind kind = Kind::Malformed;
    std::string event;            ///< the event's name
    /// GuideStep: star minus lock position in pixels, along the camera's X and Y (dx, dy) or
    /// the mount's RA and Dec (RADistanceRaw, DECDistanceRaw), as the axes asked.
    double dx = 0, dy = 0;
    std::string appState;         ///< AppState: the State field
    std::optional<long long> frame; ///< StarLost: the frame whose star was lost
    std::string alertMessage;     ///< Alert: its text when it is a warning or an error
    long long replyId = -1;       ///< Reply: the request's id (-1 when absent)
    bool replyFailed = false;     ///< Reply: an error reply
    std::string replyError;       ///< Reply: the error's message
    std::optional<double> temperature; ///< Reply: the temperature its result carries
    std::optional<double> number;      ///< Reply: its result when that is a plain number
};

/// Classifies one line (without its line end); a GuideStep's offsets are read along `axes`.
Phd2Message classifyPhd2Line(std::string_view line, GuideAxes axes = GuideAxes::Camera);

/// Where the last message that starts inside `line` (after its first byte) begins, or an empty
/// view: when PHD2's send buffer is full it cuts a line short and the next line follows on
/// the same line, so the tail of an unreadable line may still be a whole message.
std::string_view trailingPhd2Message(std::string_view line);

/// The request line (ended by CR LF) that asks for the camera temperature.
std::string ccdTemperatureRequest(long long id);
/// The request line (ended by CR LF) that asks for the pixel scale in arcseconds per pixel.
std::string pixelScaleRequest(long long id);

} // namespace velmora
