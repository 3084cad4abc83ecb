#include "command_line.h"

#include <QCommandLineParser>

#include <cmath>
#include <optional>

namespace velmora {

namespace {

constexpr double MinGuideCycleSeconds = 0.01;
constexpr double MaxGuideCycleSeconds = 3600;
constexpr double MaxWatchSeconds = 86400;

#ifdef _WIN32
#define VELMORA_LINK_CHOICES "maxim (default), sim, phd2, phd2:HOST[:PORT] or replay:FILE"
#define VELMORA_MAXIM_HELP "  maxim                  MaxIm's automation object (MaxIm must be running)\n"
#define VELMORA_MAXIM_EXAMPLE "  velmora --link maxim\n"
#else
#define VELMORA_LINK_CHOICES "sim (default), phd2, phd2:HOST[:PORT] or replay:FILE"
#define VELMORA_MAXIM_HELP ""
#define VELMORA_MAXIM_EXAMPLE ""
#endif

const char *const Description = R"(Velmora monitors telescope autoguiding: while a recording runs it reads the guider's error
along X and Y and shows it live, with statistics, graphs and alerts.)";

const char *const LinksAndExamples = R"(
Links:
)" VELMORA_MAXIM_HELP R"(  sim                    the built-in simulated guider
  phd2                   PHD2's event server at 127.0.0.1:4400 (in PHD2: Tools > Enable Server)
  phd2:HOST[:PORT]       PHD2 on another machine or instance (port 4400 + instance - 1)
  replay:FILE            the X and Y columns of a saved tracking data file, one row per
                         guide cycle, or the frames of a PHD2 guide log at the log's own
                         pace (one per guide cycle when --guide-cycle is given)

Qt's own options (-platform, -style, -display, -reverse, -qwindowgeometry, ...) work as in
any Qt program.

Examples:
  velmora
)" VELMORA_MAXIM_EXAMPLE R"(  velmora --link sim --guide-cycle 0.2 --seed 7
  velmora --link phd2
  velmora --link phd2:192.168.1.20:4401
  velmora --link replay:night1.txt --guide-cycle 0.5
  velmora --serve 0.0.0.0:8080 --serve-token night42
  velmora --link replay:PHD2_GuideLog_2026-12-15_051230.txt --axes radec
  velmora --report PHD2_GuideLog_2026-12-15_051230.txt --out night-graphs
  velmora --sim-dropout 20:60 --no-data-alarm 15
)";

/// Options the toolkit reads itself (QGuiApplication, QApplication and the X11 platform),
/// with whether a value follows. They are left to QApplication.
struct QtOption {
    const char *name;
    bool takesValue;
};
constexpr QtOption QtOptions[] = {
    {"platform", true},   {"platformpluginpath", true}, {"platformtheme", true}, {"plugin", true},
    {"qwindowgeometry", true}, {"qwindowicon", true},    {"qwindowtitle", true},  {"session", true},
    {"display", true},    {"geometry", true},           {"name", true},          {"title", true},
    {"visual", true},     {"style", true},              {"stylesheet", true},    {"qmljsdebugger", true},
    {"reverse", false},   {"widgetcount", false},       {"nograb", false},       {"dograb", false},
    {"sync", false},      {"testability", false},
};

/// The arguments without the toolkit's own options (as "-name", "--name", "-name value" or
/// "-name=value"), so the program's parser never calls them unknown.
QStringList withoutQtOptions(const QStringList &arguments)
{
    QStringList kept;
    for (qsizetype k = 0; k < arguments.size(); ++k) {
        const QString &argument = arguments[k];
        const QtOption *match = nullptr;
        bool inlineValue = false;
        if (k > 0 && argument.startsWith('-')) {
            const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            for (const QtOption &option : QtOptions) {
                if (name == QLatin1String(option.name)) {
                    match = &option;
                } else if (option.takesValue && name.startsWith(QLatin1String(option.name) + '=')) {
                    match = &option;
                    inlineValue = true;
                }
                if (match)
                    break;
            }
        }
        if (!match) {
            kept << argument;
            continue;
        }
        if (match->takesValue && !inlineValue)
            ++k; // its value
    }
    return kept;
}

/// Reads "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT" after "phd2:"; the error when bad.
QString parsePhd2Address(const QString &address, LinkOptions &link)
{
    QString host = address;
    QString port;
    if (address.startsWith('[')) {
        const qsizetype close = address.indexOf(']');
        if (close < 0)
            return QStringLiteral("Bad PHD2 address '%1': no ']' after the IPv6 address.").arg(address);
        host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return QStringLiteral("Bad PHD2 address '%1'.").arg(address);
        port = rest.mid(1);
        if (rest == QLatin1String(":"))
            return QStringLiteral("Bad PHD2 address '%1': the port is missing after ':'.").arg(address);
    } else if (address.count(':') == 1) { // more than one is an IPv6 address without a port
        host = address.section(':', 0, 0);
        port = address.section(':', 1);
        if (port.isEmpty())
            return QStringLiteral("Bad PHD2 address '%1': the port is missing after ':'.").arg(address);
    }
    if (host.isEmpty())
        return QStringLiteral("Bad PHD2 address '%1': the host is missing.").arg(address);
    link.host = host.toStdString();
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        if (!ok || value < 1 || value > 65535)
            return QStringLiteral("Bad PHD2 port '%1': give a number from 1 to 65535.").arg(port);
        link.port = std::uint16_t(value);
    }
    return {};
}

/// Reads --report and the options that go with it; the error when bad.
QString parseReport(const QCommandLineParser &parser, const QStringList &names, CommandLine &result)
{
    const QString report = names[0], json = names[1], out = names[2], scale = names[3], arcsec = names[4];
    if (!parser.isSet(report)) {
        for (const QString &name : names.mid(1))
            if (parser.isSet(name))
                return QStringLiteral("--%1 goes with --report FILE.").arg(name);
        return {};
    }
    if (parser.isSet(QStringLiteral("link")) || parser.isSet(QStringLiteral("seed")))
        return QStringLiteral("--report reads a file: --link and --seed do not apply.");
    ReportOptions request;
    request.file = parser.value(report).toStdString();
    request.json = parser.isSet(json);
    request.outDir = parser.value(out).toStdString();
    if (parser.isSet(out) && request.outDir.empty())
        return QStringLiteral("--out needs a folder.");
    request.arcsec = parser.isSet(arcsec);
    if (parser.isSet(scale)) {
        if (request.arcsec)
            return QStringLiteral("Give either --arcsec-per-pixel N or --arcsec, not both.");
        bool ok = false;
        const double value = parser.value(scale).toDouble(&ok);
        if (!ok || !(value > 0 && value <= 1000))
            return QStringLiteral("Bad pixel scale '%1': give arcseconds per pixel above 0, up to 1000.")
                .arg(parser.value(scale));
        request.arcsecPerPixel = value;
    }
    result.report = request;
    return {};
}

/// Reads the value of --link; the error when bad.
QString parseLink(const QString &value, LinkOptions &link)
{
    const QString name = value.section(':', 0, 0).toLower();
    const QString rest = value.section(':', 1);
    if (name == QLatin1String("sim") && !value.contains(':')) {
        link.kind = LinkOptions::Kind::Simulator;
        return {};
    }
    if (name == QLatin1String("phd2")) {
        link.kind = LinkOptions::Kind::Phd2;
        return value.contains(':') ? parsePhd2Address(rest, link) : QString();
    }
    if (name == QLatin1String("maxim") && !value.contains(':')) {
#ifdef _WIN32
        link.kind = LinkOptions::Kind::Maxim;
        return {};
#else
        return QStringLiteral("--link maxim reads MaxIm's automation object, which exists only on Windows:"
                              " choose sim, phd2, phd2:HOST:PORT or replay:FILE.");
#endif
    }
    if (name == QLatin1String("replay")) {
        if (rest.isEmpty())
            return QStringLiteral("--link replay needs a file: --link replay:FILE.");
        link.kind = LinkOptions::Kind::Replay;
        link.replayFile = rest.toStdString();
        return {};
    }
    return QStringLiteral("Unknown link '%1': choose sim, phd2, phd2:HOST:PORT or replay:FILE.").arg(value);
}

/// Seconds from 0 to MaxWatchSeconds, or nothing.
std::optional<double> watchSeconds(const QString &text)
{
    bool ok = false;
    const double seconds = text.toDouble(&ok);
    if (!ok || !(seconds >= 0 && seconds <= MaxWatchSeconds))
        return std::nullopt;
    return seconds;
}

/// Reads "START:SECONDS" of --sim-dropout; the error when bad.
QString parseDropout(const QString &value, LinkOptions &link)
{
    const QStringList parts = value.split(':');
    const std::optional<double> start = parts.size() == 2 ? watchSeconds(parts[0]) : std::nullopt;
    const std::optional<double> length = parts.size() == 2 ? watchSeconds(parts[1]) : std::nullopt;
    if (!start || !length || *length <= 0)
        return QStringLiteral("Bad drop-out '%1': give START:SECONDS, e.g. 20:60 (seconds from 0 to %2, a drop-out longer than 0).")
            .arg(value).arg(MaxWatchSeconds);
    link.dropoutStartSeconds = *start;
    link.dropoutSeconds = *length;
    return {};
}

} // namespace

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    const QCommandLineOption help({QStringLiteral("h"), QStringLiteral("help")}, QStringLiteral("show this help and exit"));
    const QCommandLineOption version({QStringLiteral("v"), QStringLiteral("version")},
                                     QStringLiteral("show the version and exit"));
    const QCommandLineOption link(QStringLiteral("link"),
                                  QStringLiteral("the guider to read: " VELMORA_LINK_CHOICES),
                                  QStringLiteral("LINK"));
    const QCommandLineOption cycle(QStringLiteral("guide-cycle"),
                                   QStringLiteral("seconds between two measurements of the simulator or the replay "
                                                  "(default: 2)"),
                                   QStringLiteral("SECONDS"));
    const QCommandLineOption seed(QStringLiteral("seed"),
                                  QStringLiteral("the simulator's random seed: the same seed gives the same run "
                                                 "(default: 1)"),
                                  QStringLiteral("N"));
    const QCommandLineOption night(QStringLiteral("night"),
                                   QStringLiteral("night vision: every window in dim reds on black (Ctrl+N "
                                                  "switches it at any time; remembered for the next start)"));
    const QCommandLineOption alarm(QStringLiteral("no-data-alarm"),
                                   QStringLiteral("during a recording with alerts enabled, raise the alarm when no "
                                                  "guider measurement came for longer than this; 0 turns it off "
                                                  "(default: 30; never less than three guide cycles)"),
                                   QStringLiteral("SECONDS"));
    const QCommandLineOption dropout(QStringLiteral("sim-dropout"),
                                     QStringLiteral("the simulator drops out as a lost star would: no measurements "
                                                    "for SECONDS, from START seconds into the first recording"),
                                     QStringLiteral("START:SECONDS"));
    const QCommandLineOption axes(QStringLiteral("axes"),
                                  QStringLiteral("a PHD2 guide log's columns for X and Y: camera (dx, dy; the "
                                                 "default) or radec (RARawDistance, DECRawDistance)"),
                                  QStringLiteral("AXES"));
    const QCommandLineOption serve(QStringLiteral("serve"),
                                   QStringLiteral("serve a read-only live page at http://ADDRESS:PORT/ (default "
                                                  "address 127.0.0.1: this computer only; 0.0.0.0: every network "
                                                  "interface, for a phone on the same network)"),
                                   QStringLiteral("[ADDRESS:]PORT"));
    const QCommandLineOption serveToken(QStringLiteral("serve-token"),
                                        QStringLiteral("the live page asks for this token (in its address or a cookie)"),
                                        QStringLiteral("TOKEN"));
    const QStringList reportNames{QStringLiteral("report"), QStringLiteral("json"), QStringLiteral("out"),
                                  QStringLiteral("arcsec-per-pixel"), QStringLiteral("arcsec")};
    parser.addOptions(
        {link, cycle, seed, serve, serveToken, axes, alarm, dropout, night,
         QCommandLineOption(reportNames[0],
                            QStringLiteral("print the whole-recording numbers of a PHD2 guide log or a tracking "
                                           "data file and exit (no window, no display needed)"),
                            QStringLiteral("FILE")),
         QCommandLineOption(reportNames[1], QStringLiteral("with --report: print them as one JSON object")),
         QCommandLineOption(reportNames[2],
                            QStringLiteral("with --report: also write DIR/x.png and DIR/y.png, the two graphs of "
                                           "the whole recording"),
                            QStringLiteral("DIR")),
         QCommandLineOption(reportNames[3],
                            QStringLiteral("with --report: numbers in arcseconds at N arcseconds per pixel"),
                            QStringLiteral("N")),
         QCommandLineOption(reportNames[4],
                            QStringLiteral("with --report: numbers in arcseconds at the guide log's own pixel "
                                           "scale")),
         help, version});

    // The parser's own text, under the program's name rather than the path it was started by.
    QString text = parser.helpText();
    text = QStringLiteral("Usage: velmora [options]") + text.mid(text.indexOf('\n'));
    result.helpText = text + QString::fromUtf8(LinksAndExamples);

    const auto fail = [&result](const QString &message) {
        result.error = message;
        return result;
    };
    if (!parser.parse(withoutQtOptions(arguments)))
        return fail(parser.errorText());
    if (parser.isSet(help)) {
        result.showHelp = true;
        return result;
    }
    if (parser.isSet(version)) {
        result.showVersion = true;
        return result;
    }
    if (!parser.positionalArguments().isEmpty())
        return fail(QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst()));

    result.night = parser.isSet(night);
    if (const QString error = parseReport(parser, reportNames, result); !error.isEmpty())
        return fail(error);
    if (parser.isSet(link)) {
        if (const QString error = parseLink(parser.value(link), result.link); !error.isEmpty())
            return fail(error);
    }
    if (parser.isSet(axes)) {
        const QString value = parser.value(axes).toLower();
        if (value != QLatin1String("camera") && value != QLatin1String("radec"))
            return fail(QStringLiteral("Bad axes '%1': choose camera or radec.").arg(parser.value(axes)));
        if (!result.report && result.link.kind != LinkOptions::Kind::Replay)
            return fail(QStringLiteral("--axes applies to a PHD2 guide log, read by --link replay:FILE or --report FILE."));
        result.link.axes = value == QLatin1String("radec") ? GuideLogAxes::RaDec : GuideLogAxes::Camera;
    }
    const LinkOptions::Kind kind = result.link.kind;
    if (parser.isSet(cycle)) {
        if (kind == LinkOptions::Kind::Phd2)
            return fail(QStringLiteral("--guide-cycle applies to the simulator and to replay; PHD2 keeps its own pace."));
        if (kind == LinkOptions::Kind::Maxim)
            return fail(QStringLiteral("--guide-cycle applies to the simulator and to replay; MaxIm keeps its own pace."));
        bool ok = false;
        const double seconds = parser.value(cycle).toDouble(&ok);
        if (!ok || !(seconds >= MinGuideCycleSeconds && seconds <= MaxGuideCycleSeconds))
            return fail(QStringLiteral("Bad guide cycle '%1': give seconds from %2 to %3.")
                            .arg(parser.value(cycle), QString::number(MinGuideCycleSeconds),
                                 QString::number(MaxGuideCycleSeconds))); // one pass: the value may hold "%2"
        result.link.guideCycleSeconds = seconds;
        result.link.guideCycleGiven = true;
    }
    if (parser.isSet(seed)) {
        if (kind != LinkOptions::Kind::Simulator)
            return fail(QStringLiteral("--seed applies to the simulator (--link sim) only."));
        bool ok = false;
        const uint value = parser.value(seed).toUInt(&ok);
        if (!ok)
            return fail(QStringLiteral("Bad seed '%1': give a whole number from 0 to 4294967295.")
                            .arg(parser.value(seed)));
        result.link.seed = value;
    }
    if (parser.isSet(serve)) {
        if (result.report)
            return fail(QStringLiteral("--serve applies to a recording in the window, not to --report."));
        if (const QString error = parseServeAddress(parser.value(serve), result.serve); !error.isEmpty())
            return fail(error);
    }
    if (parser.isSet(serveToken)) {
        if (!result.serve.enabled)
            return fail(QStringLiteral("--serve-token applies to the live page: give --serve too."));
        if (parser.value(serveToken).isEmpty())
            return fail(QStringLiteral("--serve-token needs a token."));
        result.serve.token = parser.value(serveToken);
    }
    if (result.report) {
        result.report->axes = result.link.axes;
        result.report->guideCycleSeconds = result.link.guideCycleSeconds;
    }
    if (parser.isSet(dropout)) {
        if (kind != LinkOptions::Kind::Simulator)
            return fail(QStringLiteral("--sim-dropout applies to the simulator (--link sim) only."));
        if (const QString error = parseDropout(parser.value(dropout), result.link); !error.isEmpty())
            return fail(error);
    }
    if (parser.isSet(alarm)) {
        const std::optional<double> seconds = watchSeconds(parser.value(alarm));
        if (!seconds)
            return fail(QStringLiteral("Bad no-data alarm '%1': give seconds from 0 (off) to %2.")
                            .arg(parser.value(alarm)).arg(MaxWatchSeconds));
        result.noDataAlarm.thresholdSeconds = *seconds;
    }
    // PHD2 and a guide log keep their own pace; the alarm learns it from the measurements.
    if (kind == LinkOptions::Kind::Simulator || (kind == LinkOptions::Kind::Replay && result.link.guideCycleGiven))
        result.noDataAlarm.guideCycleSeconds = result.link.guideCycleSeconds;
    return result;
}

} // namespace velmora
