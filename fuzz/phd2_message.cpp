// PHD2 message classification: any line gives a kind and only usable values (finite offsets
// along either axes and temperatures, a reply id that is the whole id the line carries, or
// -1), a recovered tail is a real tail of the line, and our own request reads back as a reply
// to the same id.
#include "fuzz_check.h"
#include "phd2_message.h"

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <cmath>
#include <cstdint>
#include <string>

using namespace velmora;

namespace {

/// The id a reply line carries, read by the JSON parser directly; nullopt when not a number.
std::optional<double> idOf(std::string_view line)
{
    const QJsonDocument document = QJsonDocument::fromJson(QByteArray(line.data(), qsizetype(line.size())));
    const QJsonValue id = document.object().value(QLatin1String("id"));
    return id.isDouble() ? std::optional<double>(id.toDouble()) : std::nullopt;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view line(reinterpret_cast<const char *>(data), size);
    const Phd2Message message = classifyPhd2Line(line);
    switch (message.kind) {
    case Phd2Message::Kind::GuideStep:
        FUZZ_CHECK(message.event == "GuideStep" && std::isfinite(message.dx) && std::isfinite(message.dy), line);
        break;
    case Phd2Message::Kind::Reply: {
        FUZZ_CHECK(!message.temperature || std::isfinite(*message.temperature), line);
        // A reply answers one of our requests only by the exact id we sent: a whole number from
        // 0 to 2^53 is that id, anything else (fraction, negative, huge, not a number) is none.
        const std::optional<double> id = idOf(line);
        const bool requestId = id && *id >= 0 && *id <= 9007199254740992.0 && std::trunc(*id) == *id;
        FUZZ_CHECK(requestId ? message.replyId == static_cast<long long>(*id) : message.replyId == -1, line);
        if (message.replyId != -1) {
            const std::string request = ccdTemperatureRequest(message.replyId);
            const Phd2Message echoed = classifyPhd2Line(std::string_view(request).substr(0, request.size() - 2));
            FUZZ_CHECK(echoed.kind == Phd2Message::Kind::Reply && echoed.replyId == message.replyId, request);
        }
        break;
    }
    case Phd2Message::Kind::Event:
    case Phd2Message::Kind::UnknownEvent:
        FUZZ_CHECK(message.event != "GuideStep", line);
        FUZZ_CHECK(message.alertMessage.empty() || message.event == "Alert", line);
        break;
    case Phd2Message::Kind::Malformed:
        break;
    }

    // Along RA and Dec a line is the same message; only a step's offsets come from other fields.
    const Phd2Message raDec = classifyPhd2Line(line, GuideAxes::RaDec);
    if (raDec.kind == Phd2Message::Kind::GuideStep)
        FUZZ_CHECK(raDec.event == "GuideStep" && std::isfinite(raDec.dx) && std::isfinite(raDec.dy), line);
    else if (message.kind != Phd2Message::Kind::GuideStep)
        FUZZ_CHECK(raDec.kind == message.kind, line);

    const std::string_view tail = trailingPhd2Message(line);
    if (!tail.empty()) {
        FUZZ_CHECK(tail.size() < line.size() && line.substr(line.size() - tail.size()) == tail, line);
        FUZZ_CHECK(tail.rfind(R"({"Event":)", 0) == 0 || tail.rfind(R"({"jsonrpc":)", 0) == 0, line);
        (void)classifyPhd2Line(tail);
    }
    return 0;
}
