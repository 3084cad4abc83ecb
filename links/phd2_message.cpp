/*
 * Turns one line of JSON text from PHD2's event server into a Phd2Message, and builds the two
 * request lines a client sends. classifyPhd2Line parses the line and branches on its members:
 * without Event it goes to reply() or stays malformed, a GuideStep yields its two offsets, and
 * other names are looked up in KnownEvents. trailingPhd2Message searches the raw text without
 * parsing it, so its result has to go through classifyPhd2Line in turn. No state is kept between
 * calls; the caller matches a reply to its request through replyId.
 */
#include "phd2_message.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <array>
#include <cmath>

namespace velmora {

namespace {

/// Events of PHD2's event server that make no measurement.
constexpr std::array<std::string_view, 25> KnownEvents = {
    "Version", "LockPositionSet", "LockPositionLost", "LockPositionShiftLimitReached",
    "StarSelected", "StarLost", "StartCalibration", "Calibrating", "CalibrationComplete",
    "CalibrationFailed", "CalibrationDataFlipped", "StartGuiding", "GuidingStopped", "Paused",
    "Resumed", "AppState", "GuidingDithered", "SettleBegin", "Settling", "SettleDone",
    "LoopingExposures", "LoopingExposuresStopped", "Alert", "GuideParamChange",
    "ConfigurationChange",
};

// A missing member arrives here as an undefined QJsonValue and ends as nullopt like null or a
// string, so callers need no separate check for presence.
std::optional<double> finiteNumber(const QJsonValue &value)
{
    if (!value.isDouble() || !std::isfinite(value.toDouble()))
        return std::nullopt;
    return value.toDouble();
}

/// A reply's id as one of our request ids (whole, 0 to 2^53), or -1: a cast of a huge,
/// negative, fractional or non-numeric id would be undefined or would match the wrong request.
long long requestId(const QJsonValue &id)
{
    constexpr double Largest = 9007199254740992.0; // 2^53: every whole number up to it is exact
    if (!id.isDouble())
        return -1;
    const double value = id.toDouble();
    // The negated range test also turns away NaN, which fails both comparisons. 7.5 is in range
    // but truncates to 7, so it gives -1.
    if (!(value >= 0 && value <= Largest) || std::trunc(value) != value)
        return -1;
    return static_cast<long long>(value);
}

Phd2Message reply(const QJsonObject &object)
{
    Phd2Message m;
    m.kind = Phd2Message::Kind::Reply;
    m.replyId = requestId(object.value(QLatin1String("id")));
    // The mere presence of error decides: one that is not an object still makes a failed reply,
    // with an empty replyError.
    if (object.contains(QLatin1String("error"))) {
        m.replyFailed = true;
        m.replyError = object.value(QLatin1String("error")).toObject().value(QLatin1String("message"))
                           .toString().toStdString();
        return m;
    }
    const QJsonValue result = object.value(QLatin1String("result"));
    // Both {"temperature":-10.5} and a bare -10.5 are read. The bare form fills number as well, so
    // only the caller, knowing what it asked, can tell a temperature from a scale.
    m.temperature = result.isObject() ? finiteNumber(result.toObject().value(QLatin1String("temperature")))
                                      : finiteNumber(result);
    m.number = finiteNumber(result);
    return m;
}

} // namespace

Phd2Message classifyPhd2Line(std::string_view line, GuideAxes axes)
{
    Phd2Message m;
    QJsonParseError error{};
    const QJsonDocument document =
        QJsonDocument::fromJson(QByteArray(line.data(), qsizetype(line.size())), &error);
    if (error.error != QJsonParseError::NoError || !document.isObject())
        return m; // malformed
    const QJsonObject object = document.object();

    if (!object.contains(QLatin1String("Event"))) {
        if (object.contains(QLatin1String("jsonrpc")) || object.contains(QLatin1String("id")))
            return reply(object);
        return m;
    }
    // Set before the offsets are checked, so a malformed GuideStep keeps its name and the session
    // can count it apart from other unreadable lines.
    m.event = object.value(QLatin1String("Event")).toString().toStdString();
    if (m.event == "GuideStep") {
        // Some of PHD2's documentation spells the Dec distance DecDistanceRaw.
        const bool camera = axes == GuideAxes::Camera;
        const char *yName = camera ? "dy" : object.contains(QLatin1String("DECDistanceRaw")) ? "DECDistanceRaw" : "DecDistanceRaw";
        const std::optional<double> dx = finiteNumber(object.value(QLatin1String(camera ? "dx" : "RADistanceRaw")));
        const std::optional<double> dy = finiteNumber(object.value(QLatin1String(yName)));
        if (!dx || !dy)
            return m; // a step without its offsets cannot be a measurement
        m.kind = Phd2Message::Kind::GuideStep;
        m.dx = *dx;
        m.dy = *dy;
        return m;
    }
    if (m.event == "AppState")
        m.appState = object.value(QLatin1String("State")).toString().toStdString();
    if (m.event == "StarLost") {
        const std::optional<double> frame = finiteNumber(object.value(QLatin1String("Frame")));
        // The upper bound keeps the cast within long long; a frame outside the range stays unset.
        if (frame && *frame >= 0 && *frame < 1e15)
            m.frame = static_cast<long long>(*frame);
    }
    if (m.event == "Alert") {
        // Information and questions are PHD2 talking to its user; warnings and errors tell why
        // guiding went wrong.
        const QString type = object.value(QLatin1String("Type")).toString();
        if (type == QLatin1String("warning") || type == QLatin1String("error"))
            m.alertMessage = object.value(QLatin1String("Msg")).toString().trimmed().toStdString();
    }
    bool known = false;
    // AppState, StarLost and Alert are in the table too, so the fields filled above travel with
    // kind Event.
    for (std::string_view name : KnownEvents)
        known = known || name == m.event;
    m.kind = known ? Phd2Message::Kind::Event : Phd2Message::Kind::UnknownEvent;
    return m;
}

std::string_view trailingPhd2Message(std::string_view line)
{
    std::size_t start = std::string_view::npos;
    // The later of the two markers' last occurrences wins: in {"Event":"Sta{"Event":"Paused"} it
    // is at 13. A match at 0 is the line itself. The match is exact, so a space after the brace
    // hides a message.
    for (std::string_view marker : {std::string_view(R"({"Event":)"), std::string_view(R"({"jsonrpc":)")}) {
        const std::size_t at = line.rfind(marker);
        if (at != std::string_view::npos && at > 0 && (start == std::string_view::npos || at > start))
            start = at;
    }
    // The view points into the caller's buffer and is valid only as long as that is.
    return start == std::string_view::npos ? std::string_view() : line.substr(start);
}

std::string ccdTemperatureRequest(long long id)
{
    return R"({"method":"get_ccd_temperature","id":)" + std::to_string(id) + "}\r\n";
}

std::string pixelScaleRequest(long long id)
{
    return R"({"method":"get_pixel_scale","id":)" + std::to_string(id) + "}\r\n";
}

} // namespace velmora
