/*
 * Turns the program's arguments into a CommandLine: the guider link, axes, timing, live page,
 * report and alarm settings, or a request for help or the version, or an error text.
 * parseCommandLine drops the toolkit's options, lets QCommandLineParser split the rest, and runs
 * the functions in Steps one after another. They read through Given and write into one shared
 * result, so a later step can rely on what an earlier one stored. An empty text from a step means
 * success. takeRememberedLink works on a finished result and fills in the guider and axes the user
 * did not give.
 */
#include "command_line.h"

#include <QCommandLineParser>

#include <cmath>
#include <optional>

namespace velmora {

namespace {

// Both bounds are themselves allowed, and the error message of readGuideCycle prints them from
// here.
constexpr double MinGuideCycleSeconds = 0.01;
constexpr double MaxGuideCycleSeconds = 3600;
// 24 hours. It limits the no-data alarm as well as both numbers of a drop-out.
constexpr double MaxWatchSeconds = 86400;

#ifdef _WIN32
// Macros rather than constants, because they are joined with the neighbouring string literals at
// compile time.
#define VELMORA_LINK_CHOICES "maxim (default), sim, phd2, phd2:HOST[:PORT] or replay:FILE"
#define VELMORA_MAXIM_HELP "  maxim                  MaxIm's automation object (MaxIm must be running)\n"
#define VELMORA_MAXIM_EXAMPLE "  velmora --link maxim\n"
#else
#define VELMORA_LINK_CHOICES "sim (default), phd2, phd2:HOST[:PORT], ekos or replay:FILE"
// Empty literals keep the joined help text valid where MaxIm is not offered.
#define VELMORA_MAXIM_HELP ""
#define VELMORA_MAXIM_EXAMPLE ""
#endif

const char *const Description = R"(Velmora monitors telescope autoguiding: while a recording runs it reads the guider's error
along X and Y and shows it live, with statistics, graphs and alerts.)";

// The raw string is closed and reopened around each macro, since a macro name inside a raw string
// would be printed as it stands. The leading line break sets the text off from the option list
// above it.
const char *const LinksAndExamples = R"(
Links:
)" VELMORA_MAXIM_HELP R"(  sim                    the built-in simulated guider
  phd2                   PHD2's event server at 127.0.0.1:4400 (in PHD2: Tools > Enable Server)
  phd2:HOST[:PORT]       PHD2 on another machine or instance (port 4400 + instance - 1)
  ekos                   KStars' Ekos guide module on the session bus (Linux): its RA and
                         Dec errors in arcseconds, turned into pixels at Setup's
                         arcsec/pixel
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
    // When true, the argument after the option is dropped with it, unless the value was attached
    // with '='.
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
        // The first argument is the program's own path and is kept whatever it looks like.
        if (k > 0 && argument.startsWith('-')) {
            const QString name = argument.mid(argument.startsWith(QLatin1String("--")) ? 2 : 1);
            for (const QtOption &option : QtOptions) {
                if (name == QLatin1String(option.name)) {
                    match = &option;
                } else if (option.takesValue && name.startsWith(QLatin1String(option.name) + '=')) {
                    // The '=' belongs to the comparison: without it "style" would also match
                    // "stylesheet=...". A switch written with a value, such as -reverse=1, does
                    // not match and is left for the parser.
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
        // "-style fusion" takes two arguments away, "-style=fusion" just one. If the value is
        // missing at the end of the list, the index simply runs past the end and the loop stops.
        if (match->takesValue && !inlineValue)
            ++k; // its value
    }
    return kept;
}

/// The parsed options, by name.
struct Given {
    // A reference, so the parser must outlive this object. It also means a Given made before
    // parse() sees the options once parsing is done.
    const QCommandLineParser &parser;
    bool has(const char *name) const { return parser.isSet(QLatin1String(name)); }
    QString value(const char *name) const { return parser.value(QLatin1String(name)); }
};

/// Reads "HOST", "HOST:PORT", "[IPV6]" or "[IPV6]:PORT" after "phd2:"; the error when bad.
QString parsePhd2Address(const QString &address, LinkOptions &link)
{
    QString host = address;
    QString port;
    if (address.startsWith('[')) {
        const qsizetype close = address.indexOf(']');
        if (close < 0)
            return QStringLiteral("Bad PHD2 address '%1': no ']' after the IPv6 address.").arg(address);
        // "[::1]:4401" gives the host ::1 without brackets and leaves ":4401" as the rest.
        host = address.mid(1, close - 1);
        const QString rest = address.mid(close + 1);
        if (!rest.isEmpty() && !rest.startsWith(':'))
            return QStringLiteral("Bad PHD2 address '%1'.").arg(address);
        // Drops the colon. With nothing after the bracket the port stays empty, which is allowed;
        // a lone colon is refused just below.
        port = rest.mid(1);
        if (rest == QLatin1String(":"))
            return QStringLiteral("Bad PHD2 address '%1': the port is missing after ':'.").arg(address);
    } else if (address.count(':') == 1) { // more than one is an IPv6 address without a port
        // Exactly one colon splits host from port: "guider:4401" gives guider and 4401. An
        // unbracketed "::1" has two, so it stays whole as the host and no port is read.
        host = address.section(':', 0, 0);
        port = address.section(':', 1);
        if (port.isEmpty())
            return QStringLiteral("Bad PHD2 address '%1': the port is missing after ':'.").arg(address);
    }
    if (host.isEmpty())
        return QStringLiteral("Bad PHD2 address '%1': the host is missing.").arg(address);
    link.host = host.toStdString();
    // Without a port, link.port keeps the value it came with.
    if (!port.isEmpty()) {
        bool ok = false;
        const uint value = port.toUInt(&ok);
        // The range check has to come before the cast to 16 bits, which would otherwise wrap a
        // larger number into a different port.
        if (!ok || value < 1 || value > 65535)
            return QStringLiteral("Bad PHD2 port '%1': give a number from 1 to 65535.").arg(port);
        link.port = std::uint16_t(value);
    }
    return {};
}

/// Reads --report and the options that go with it; the error when bad.
QString readReport(const Given &given, CommandLine &result)
{
    // Without --report, the options that only shape a report are refused instead of being silently
    // ignored.
    if (!given.has("report")) {
        for (const char *name : {"json", "out", "arcsec-per-pixel", "arcsec"})
            if (given.has(name))
                return QStringLiteral("--%1 goes with --report FILE.").arg(QLatin1String(name));
        return {};
    }
    if (given.has("link") || given.has("seed"))
        return QStringLiteral("--report reads a file: --link and --seed do not apply.");
    ReportOptions request;
    request.file = given.value("report").toStdString();
    // More guide logs or folders after the first make a season.
    for (const QString &more : given.parser.positionalArguments())
        request.moreFiles.push_back(more.toStdString());
    request.json = given.has("json");
    request.outDir = given.value("out").toStdString();
    // Asks has() as well, because an absent --out also reads as an empty text and is fine.
    if (given.has("out") && request.outDir.empty())
        return QStringLiteral("--out needs a folder.");
    request.arcsec = given.has("arcsec");
    if (given.has("arcsec-per-pixel")) {
        if (request.arcsec)
            return QStringLiteral("Give either --arcsec-per-pixel N or --arcsec, not both.");
        bool ok = false;
        const double value = given.value("arcsec-per-pixel").toDouble(&ok);
        // Written as a negated range so that NaN, for which every comparison is false, is refused
        // too.
        if (!ok || !(value > 0 && value <= 1000))
            return QStringLiteral("Bad pixel scale '%1': give arcseconds per pixel above 0, up to 1000.")
                .arg(given.value("arcsec-per-pixel"));
        request.arcsecPerPixel = value;
    }
    // Stored last, once all report options have passed. Later steps take its presence as the sign
    // that this run is a report.
    result.report = request;
    return {};
}

/// Reads the value of --link; the error when bad.
QString parseLink(const QString &value, LinkOptions &link)
{
    // Only the part before the first colon is lowered, so "PHD2" works while host and file names
    // keep their case. The rest runs to the end with its own colons: "replay:C:/n.txt" gives the
    // file C:/n.txt.
    const QString name = value.section(':', 0, 0).toLower();
    const QString rest = value.section(':', 1);
    // A link that takes no argument is refused when a colon follows: "sim:" falls through to the
    // unknown-link error at the end.
    if (name == QLatin1String("sim") && !value.contains(':')) {
        link.kind = LinkOptions::Kind::Simulator;
        return {};
    }
    if (name == QLatin1String("phd2")) {
        link.kind = LinkOptions::Kind::Phd2;
        // Plain "phd2" keeps the host and port already in link. "phd2:" goes on to the address
        // reader and fails there for its missing host.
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
    if (name == QLatin1String("ekos") && !value.contains(':')) {
        // The list of links decides whether Ekos can be chosen, so this needs no platform test of
        // its own.
        if (!linkChoiceByKey("ekos"))
            return QStringLiteral("--link ekos listens to KStars on the session bus, which exists only on Linux:"
                                  " choose sim, phd2, phd2:HOST:PORT or replay:FILE.");
        link.kind = LinkOptions::Kind::Ekos;
        return {};
    }
    if (name == QLatin1String("replay")) {
        // Covers both "replay" and "replay:". Whether the file exists is not looked at here.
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
    // Zero passes, since it is how the alarm is turned off; a caller that cannot use zero must
    // refuse it itself. The negated range also catches NaN.
    if (!ok || !(seconds >= 0 && seconds <= MaxWatchSeconds))
        return std::nullopt;
    return seconds;
}

/// Reads "START:SECONDS" of --sim-dropout; the error when bad.
QString parseDropout(const QString &value, LinkOptions &link)
{
    const QStringList parts = value.split(':');
    // The count is tested before indexing, so "20" or "1:2:3" yields two empty values and ends in
    // the error below. "20:60" gives a start of 20 and a length of 60.
    const std::optional<double> start = parts.size() == 2 ? watchSeconds(parts[0]) : std::nullopt;
    const std::optional<double> length = parts.size() == 2 ? watchSeconds(parts[1]) : std::nullopt;
    // The emptiness tests must stay in front of the dereference. Negative lengths are already gone
    // by then, which leaves zero to be refused here.
    if (!start || !length || *length <= 0)
        return QStringLiteral("Bad drop-out '%1': give START:SECONDS, e.g. 20:60 (seconds from 0 to %2, a drop-out longer than 0).")
            .arg(value).arg(MaxWatchSeconds);
    link.dropoutStartSeconds = *start;
    link.dropoutSeconds = *length;
    return {};
}

/// One option of the command line, in the order the help lists them.
struct OptionSpec {
    const char *name;
    // When set, it is put in front of the long name, so -h is registered before --help.
    const char *shortName; ///< or nullptr
    const char *valueName; ///< nullptr: a switch
    const char *description;
};

// An entry here only makes the parser accept the option and list it in the help; it has no effect
// until a step, or parseCommandLine itself, reads it. Names are taken as Latin-1, descriptions as
// UTF-8.
constexpr OptionSpec Options[] = {
    {"link", nullptr, "LINK", "the guider to read: " VELMORA_LINK_CHOICES},
    {"guide-cycle", nullptr, "SECONDS",
     "seconds between two measurements of the simulator or the replay (default: 2)"},
    {"seed", nullptr, "N", "the simulator's random seed: the same seed gives the same run (default: 1)"},
    {"serve", nullptr, "[ADDRESS:]PORT",
     "serve a read-only live page at http://ADDRESS:PORT/ (default address 127.0.0.1: this computer only; "
     "0.0.0.0: every network interface, for a phone on the same network)"},
    {"serve-token", nullptr, "TOKEN",
     "the live page asks for this token (in its address or a cookie; at most 256 characters). Served beyond "
     "this computer without one, a token is made for the run; an empty one leaves the page open to anyone"},
    {"axes", nullptr, "AXES",
     "the axes the guider's errors are read along and named by: xy (the camera's X and Y; a guide log's dx, "
     "dy; the default; also called camera) or radec (RA and Dec: PHD2's RADistanceRaw, DECDistanceRaw, a guide "
     "log's RARawDistance, DECRawDistance, Ekos' own axes). Remembered from the Guider dialog when not given"},
    {"no-data-alarm", nullptr, "SECONDS",
     "during a recording with alerts enabled, raise the alarm when no guider measurement came for longer "
     "than this; 0 turns it off (default: 30; never less than three guide cycles)"},
    {"sim-dropout", nullptr, "START:SECONDS",
     "the simulator drops out as a lost star would: no measurements for SECONDS, from START seconds into "
     "the first recording"},
    {"night", nullptr, nullptr,
     "night vision: every window in dim reds on black (Ctrl+N switches it at any time; remembered for the "
     "next start)"},
    {"report", nullptr, "FILE",
     "print the whole-recording numbers of a PHD2 guide log or a tracking data file and exit (no window, "
     "no display needed); a guide log's nights and guiding sections follow. More guide logs or folders of "
     "them after FILE (or FILE a folder) make a season: one row per night"},
    {"json", nullptr, nullptr, "with --report: print them as one JSON object"},
    {"out", nullptr, "DIR",
     "with --report: also write DIR/x.png and DIR/y.png, the two graphs of the whole recording, and "
     "DIR/report.html, one page with every figure and the pictures against time (a season: a page per night "
     "too; --night opens them in night vision)"},
    {"arcsec-per-pixel", nullptr, "N", "with --report: numbers in arcseconds at N arcseconds per pixel"},
    {"arcsec", nullptr, nullptr, "with --report: numbers in arcseconds at the guide log's own pixel scale"},
    {"help", "h", nullptr, "show this help and exit"},
    {"version", "v", nullptr, "show the version and exit"},
};


/// One step of reading the options: the error when bad, or an empty text.
using Step = QString (*)(const Given &, CommandLine &);

QString readNight(const Given &given, CommandLine &result)
{
    // Read first because reportTakesLinkOptions copies it into the report later.
    result.night = given.has("night");
    return {};
}

QString readLink(const Given &given, CommandLine &result)
{
    // Kept apart from the link itself, because a default link and the same link chosen by hand
    // look alike in result.link. readAxes and takeRememberedLink need to know the difference.
    result.linkGiven = given.has("link");
    return result.linkGiven ? parseLink(given.value("link"), result.link) : QString();
}

QString readAxes(const Given &given, CommandLine &result)
{
    result.axesGiven = given.has("axes");
    if (!result.axesGiven)
        return {};
    // "camera" is the older name of xy.
    const QString value = given.value("axes").toLower();
    // The comparison uses the lowered text, while the message quotes what the user typed.
    if (value != QLatin1String("xy") && value != QLatin1String("camera") && value != QLatin1String("radec"))
        return QStringLiteral("Bad axes '%1': choose xy or radec.").arg(given.value("axes"));
    result.link.axes = value == QLatin1String("radec") ? GuideAxes::RaDec : GuideAxes::Camera;
    // A guider that knows only the camera's axes cannot be asked for RA and Dec. Without --link
    // the remembered guider decides (see runAxes).
    if (result.link.axes == GuideAxes::RaDec && !result.report && result.linkGiven
        && !linkChoice(result.link.kind).raDec) {
        // Names the guiders that would work, with replay shown in the form it has to be typed.
        QStringList able;
        for (const LinkChoice &choice : availableLinks())
            if (choice.raDec)
                able << (choice.kind == LinkOptions::Kind::Replay ? QStringLiteral("replay:FILE")
                                                                   : QString::fromLatin1(choice.key));
        // Split off to build "A, B or C". takeLast needs a filled list, so at least one available
        // link has to give RA and Dec.
        const QString last = able.takeLast();
        return QStringLiteral("--axes radec needs a guider that gives RA and Dec (--link %1 or %2): %3 gives the "
                              "camera's X and Y only.")
            .arg(able.join(", "), last, given.value("link"));
    }
    return {};
}

QString readGuideCycle(const Given &given, CommandLine &result)
{
    if (!given.has("guide-cycle"))
        return {};
    // A report reads its guide log at this cycle whatever the link would be (MaxIm by default on Windows).
    if (!result.report && result.link.kind == LinkOptions::Kind::Phd2)
        return QStringLiteral("--guide-cycle applies to the simulator and to replay; PHD2 keeps its own pace.");
    if (!result.report && result.link.kind == LinkOptions::Kind::Maxim)
        return QStringLiteral("--guide-cycle applies to the simulator and to replay; MaxIm keeps its own pace.");
    bool ok = false;
    const double seconds = given.value("guide-cycle").toDouble(&ok);
    // From 0.01 to 3600 inclusive; as above, the negated form refuses NaN as well.
    if (!ok || !(seconds >= MinGuideCycleSeconds && seconds <= MaxGuideCycleSeconds))
        return QStringLiteral("Bad guide cycle '%1': give seconds from %2 to %3.")
            .arg(given.value("guide-cycle"), QString::number(MinGuideCycleSeconds),
                 QString::number(MaxGuideCycleSeconds)); // one pass: the value may hold "%2"
    result.link.guideCycleSeconds = seconds;
    // Lets alarmTakesGuideCycle tell a replay paced by the user from one that follows its log,
    // which the number alone cannot show.
    result.link.guideCycleGiven = true;
    return {};
}

QString readSeed(const Given &given, CommandLine &result)
{
    if (!given.has("seed"))
        return {};
    // Without --link this tests the default kind of LinkOptions, since a remembered guider is
    // filled in only after parsing.
    if (result.link.kind != LinkOptions::Kind::Simulator)
        return QStringLiteral("--seed applies to the simulator (--link sim) only.");
    bool ok = false;
    // toUInt fails for signs, fractions and anything beyond 32 bits, so the message can state the
    // full range.
    const uint value = given.value("seed").toUInt(&ok);
    if (!ok)
        return QStringLiteral("Bad seed '%1': give a whole number from 0 to 4294967295.").arg(given.value("seed"));
    result.link.seed = value;
    return {};
}

QString readServe(const Given &given, CommandLine &result)
{
    if (!given.has("serve"))
        return {};
    if (result.report)
        return QStringLiteral("--serve applies to a recording in the window, not to --report.");
    // Fills result.serve and hands back its error text unchanged. It has to run before
    // readServeToken, which looks at result.serve.enabled.
    return parseServeAddress(given.value("serve"), result.serve);
}

QString readServeToken(const Given &given, CommandLine &result)
{
    if (!given.has("serve-token"))
        return {};
    if (!result.serve.enabled)
        return QStringLiteral("--serve-token applies to the live page: give --serve too.");
    const QString token = given.value("serve-token");
    if (token.size() > MaxTokenLength)
        return QStringLiteral("--serve-token is too long: give at most %1 characters.").arg(MaxTokenLength);
    result.serve.token = token;
    // An empty token is accepted and means an open page, so this flag is what separates "given but
    // empty" from "not given".
    result.serve.tokenGiven = true;
    return {};
}

/// The report reads a guide log with the axes and guide cycle given for a replay.
QString reportTakesLinkOptions(const Given &, CommandLine &result)
{
    // Copies values the earlier steps have already checked, so it must follow readNight,
    // readReport, readAxes and readGuideCycle. Whatever was not given arrives as the default in
    // LinkOptions.
    if (result.report) {
        result.report->axes = result.link.axes;
        result.report->guideCycleSeconds = result.link.guideCycleSeconds;
        result.report->night = result.night;
    }
    return {};
}

QString readDropout(const Given &given, CommandLine &result)
{
    if (!given.has("sim-dropout"))
        return {};
    // Relies on readLink having settled the kind; a drop-out makes sense only for measurements the
    // program produces itself.
    if (result.link.kind != LinkOptions::Kind::Simulator)
        return QStringLiteral("--sim-dropout applies to the simulator (--link sim) only.");
    return parseDropout(given.value("sim-dropout"), result.link);
}

/// The guide cycle the alarm takes: the simulator's and a paced replay's; PHD2 and a guide log
/// keep their own pace, which the alarm learns from the measurements.
void alarmTakesGuideCycle(CommandLine &result)
{
    const LinkOptions::Kind kind = result.link.kind;
    // With --link replay:FILE --guide-cycle 0.5 the alarm gets 0.5 seconds. The same replay
    // without a cycle gets 0, which stands for a pace not known in advance.
    if (kind == LinkOptions::Kind::Simulator || (kind == LinkOptions::Kind::Replay && result.link.guideCycleGiven))
        result.noDataAlarm.guideCycleSeconds = result.link.guideCycleSeconds;
    else
        result.noDataAlarm.guideCycleSeconds = 0;
}

QString readNoDataAlarm(const Given &given, CommandLine &result)
{
    // Without the option the threshold keeps its default.
    if (given.has("no-data-alarm")) {
        const std::optional<double> seconds = watchSeconds(given.value("no-data-alarm"));
        if (!seconds)
            return QStringLiteral("Bad no-data alarm '%1': give seconds from 0 (off) to %2.")
                .arg(given.value("no-data-alarm"))
                .arg(MaxWatchSeconds);
        result.noDataAlarm.thresholdSeconds = *seconds;
    }
    // Runs whether or not the option was given, because the cycle depends on the link and not on
    // the threshold.
    alarmTakesGuideCycle(result);
    return {};
}

/// The steps in order: an option that depends on another is read after it, and the first
/// error ends the reading.
constexpr Step Steps[] = {readNight,  readReport,     readLink,   readAxes,
                          readGuideCycle, readSeed,   readServe,  readServeToken,
                          reportTakesLinkOptions, readDropout, readNoDataAlarm};

/// The usage under the program's name rather than the path it was started by, then the links
/// and examples.
QString helpText(const QCommandLineParser &parser)
{
    // The parser's own first line is cut at its first line break and replaced. The break itself is
    // kept, so the text below it stays in place.
    const QString text = parser.helpText();
    return QStringLiteral("Usage: velmora [options]") + text.mid(text.indexOf('\n'))
           + QString::fromUtf8(LinksAndExamples);
}

} // namespace

void takeRememberedLink(CommandLine &commandLine, const LinkOptions &remembered)
{
    LinkOptions &link = commandLine.link;
    // Axes and guider are remembered independently: with --axes alone, the axes come from the
    // command line and the guider from the last run.
    if (!commandLine.axesGiven)
        link.axes = remembered.axes;
    // The kind is unchanged in this case, so the alarm's cycle worked out during parsing still
    // holds.
    if (commandLine.linkGiven)
        return;
    // Only what identifies the guider is taken over; seed, guide cycle and drop-out stay as the
    // command line left them.
    link.kind = remembered.kind;
    link.host = remembered.host;
    link.port = remembered.port;
    link.replayFile = remembered.replayFile;
    // The kind may have changed: going from the simulator to a remembered PHD2 turns the alarm's
    // cycle from the simulator's seconds to 0.
    alarmTakesGuideCycle(commandLine);
}

CommandLine parseCommandLine(const QStringList &arguments)
{
    CommandLine result;
    QCommandLineParser parser;
    parser.setApplicationDescription(QString::fromUtf8(Description));
    for (const OptionSpec &option : Options) {
        QStringList names{QString::fromLatin1(option.name)};
        if (option.shortName)
            names.prepend(QString::fromLatin1(option.shortName));
        // An empty value name is how QCommandLineOption marks a switch that takes no value.
        parser.addOption(QCommandLineOption(names, QString::fromUtf8(option.description),
                                            option.valueName ? QString::fromLatin1(option.valueName) : QString()));
    }
    // Has to follow the loop, as the text lists only options already added. It is filled in on
    // every path, errors included.
    result.helpText = helpText(parser);

    const Given given{parser};
    // parse() reports problems through its return value, whereas process() would print a message
    // and end the program itself. Help is tested before the version, and both come before stray
    // arguments.
    if (!parser.parse(withoutQtOptions(arguments)))
        result.error = parser.errorText();
    else if (given.has("help"))
        result.showHelp = true;
    else if (given.has("version"))
        result.showVersion = true;
    else if (!parser.positionalArguments().isEmpty() && !given.has("report"))
        result.error = QStringLiteral("Unexpected argument '%1'.").arg(parser.positionalArguments().constFirst());
    for (const Step step : Steps) {
        // Tested before each step, so --help together with a bad --seed still shows the help, and
        // a parser error keeps all steps from running.
        if (!result.error.isEmpty() || result.showHelp || result.showVersion)
            break;
        result.error = step(given, result);
    }
    // After an error the other fields may be only partly filled, so a caller must look at error
    // before using them.
    return result;
}

} // namespace velmora
