// The command line: any arguments (NUL-separated in the input) give either a message or
// options within their bounds; accepted options (the link with the simulator's drop-out, the
// live page's address), written out again, read back the same.
#include "command_line.h"
#include "fuzz_check.h"

#include <cstdint>
#include <string>

using namespace velmora;

namespace {

QStringList argumentsOf(std::string_view bytes)
{
    QStringList arguments{QStringLiteral("velmora")};
    std::size_t start = 0;
    while (!bytes.empty() && start <= bytes.size()) {
        std::size_t end = bytes.find('\0', start);
        if (end == std::string_view::npos)
            end = bytes.size();
        arguments << QString::fromUtf8(bytes.data() + start, qsizetype(end - start));
        start = end + 1;
    }
    return arguments;
}

/// The arguments that ask for `link` again.
QStringList written(const LinkOptions &link)
{
    QStringList arguments{QStringLiteral("velmora"), QStringLiteral("--link")};
    switch (link.kind) {
    case LinkOptions::Kind::Simulator:
        arguments << QStringLiteral("sim") << QStringLiteral("--guide-cycle")
                  << QString::number(link.guideCycleSeconds, 'g', 17) << QStringLiteral("--seed")
                  << QString::number(link.seed);
        if (link.dropoutSeconds > 0)
            arguments << QStringLiteral("--sim-dropout")
                      << QString::number(link.dropoutStartSeconds, 'g', 17) + ':'
                             + QString::number(link.dropoutSeconds, 'g', 17);
        return arguments;
    case LinkOptions::Kind::Phd2: {
        const QString host = QString::fromStdString(link.host);
        // A host with colons and a ']' came unbracketed, so with the default port.
        if (host.contains(':') && host.contains(']'))
            return arguments << QStringLiteral("phd2:") + host;
        const QString address = host.contains(':') || host.startsWith('[') ? '[' + host + ']' : host;
        return arguments << QStringLiteral("phd2:%1:%2").arg(address, QString::number(link.port));
    }
    case LinkOptions::Kind::Maxim:
        return arguments << QStringLiteral("maxim");
    case LinkOptions::Kind::Replay:
        break;
    }
    arguments << QStringLiteral("replay:") + QString::fromStdString(link.replayFile);
    if (link.axes == GuideLogAxes::RaDec)
        arguments << QStringLiteral("--axes") << QStringLiteral("radec");
    // A guide log replays at its own pace unless a cycle was given, so write one only then.
    if (link.guideCycleGiven)
        arguments << QStringLiteral("--guide-cycle") << QString::number(link.guideCycleSeconds, 'g', 17);
    return arguments;
}

bool same(const LinkOptions &a, const LinkOptions &b)
{
    return a.kind == b.kind && a.host == b.host && a.port == b.port && a.replayFile == b.replayFile
        && a.guideCycleSeconds == b.guideCycleSeconds && a.seed == b.seed
        && a.dropoutStartSeconds == b.dropoutStartSeconds && a.dropoutSeconds == b.dropoutSeconds
        && (a.kind != LinkOptions::Kind::Replay || (a.axes == b.axes && a.guideCycleGiven == b.guideCycleGiven));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view bytes(reinterpret_cast<const char *>(data), size);
    const CommandLine line = parseCommandLine(argumentsOf(bytes));
    FUZZ_CHECK(!line.helpText.isEmpty(), bytes);
    FUZZ_CHECK(line.error.isEmpty() || !line.showHelp, bytes);
    if (!line.error.isEmpty() || line.showHelp)
        return 0;
    const LinkOptions &link = line.link;
    FUZZ_CHECK(link.guideCycleSeconds >= 0.01 && link.guideCycleSeconds <= 3600, bytes);
    FUZZ_CHECK(link.port >= 1, bytes);
    FUZZ_CHECK(!link.host.empty(), bytes);
    FUZZ_CHECK(link.kind != LinkOptions::Kind::Replay || !link.replayFile.empty(), bytes);
    // The night watch: a threshold from 0 (off) to a day; a drop-out only of the simulator.
    const double alarm = line.noDataAlarm.thresholdSeconds;
    FUZZ_CHECK(alarm >= 0 && alarm <= 86400, bytes);
    FUZZ_CHECK(link.dropoutSeconds == 0 || (link.kind == LinkOptions::Kind::Simulator && link.dropoutSeconds > 0
                                            && link.dropoutSeconds <= 86400 && link.dropoutStartSeconds >= 0
                                            && link.dropoutStartSeconds <= 86400),
               bytes);

    const CommandLine again = parseCommandLine(written(link));
    FUZZ_CHECK(again.error.isEmpty() && !again.showHelp, again.error.toStdString());
    FUZZ_CHECK(same(again.link, link), written(link).join(' ').toStdString());

    // The live page's address: within bounds, and written back as a user would type it, it
    // reads the same.
    const ServeOptions &serve = line.serve;
    if (serve.enabled) {
        FUZZ_CHECK(serve.port >= 1 && !serve.address.isNull(), bytes);
        const QString host = serve.address.protocol() == QAbstractSocket::IPv6Protocol
                                 ? '[' + serve.address.toString() + ']'
                                 : serve.address.toString();
        ServeOptions reread;
        const QString error = parseServeAddress(host + ':' + QString::number(serve.port), reread);
        FUZZ_CHECK(error.isEmpty(), error.toStdString());
        FUZZ_CHECK(reread.address == serve.address && reread.port == serve.port, host.toStdString());
    }
    return 0;
}
