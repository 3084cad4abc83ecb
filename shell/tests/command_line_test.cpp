/*
 * Checks how the program's arguments turn into a CommandLine: the guider link, the no-data alarm,
 * the report, the live page, help and version, or an error text. Each test passes its arguments
 * through parse(), which puts a program name in front, and then compares the fields of the result.
 * Accepted and refused inputs sit in tables, so a new case is usually one more row. Two further
 * steps are checked after parsing: takeRememberedLink() changes a parsed CommandLine in place, and
 * runAxes() works out which axes the resulting link can show. The tests share no state, and some
 * expectations depend on the platform, because the default link and the links on offer differ on
 * Windows.
 */
#include "command_line.h"

#include <gtest/gtest.h>

using namespace velmora;
using Kind = LinkOptions::Kind;

namespace {

// Puts the program name first, as in argv, so the cases list only what a user types after it.
// parse({}) is therefore a start without options.
CommandLine parse(const QStringList &options)
{
    return parseCommandLine(QStringList{QStringLiteral("velmora")} + options);
}

// One row of the table of accepted links. Rows are filled by position, so the order of the fields
// is part of every row: a field added in the middle shifts the values after it.
struct Accepted {
    QStringList arguments;
    Kind kind;
    std::string host;
    std::uint16_t port;
    std::string replayFile;
    double guideCycleSeconds;
    std::uint32_t seed;
};

} // namespace

TEST(CommandLine, AcceptsEveryLinkAndItsOptions)
{
    const Accepted cases[] = {
        {{}, LinkOptions::DefaultKind, "127.0.0.1", 4400, "", 2.0, 1}, // MaxIm on Windows, the simulator elsewhere
        {{"--link", "sim"}, Kind::Simulator, "127.0.0.1", 4400, "", 2.0, 1},
        {{"--link=sim", "--guide-cycle", "0.2", "--seed", "7"}, Kind::Simulator, "127.0.0.1", 4400, "", 0.2, 7},
        {{"--link", "sim", "--seed", "4294967295"}, Kind::Simulator, "127.0.0.1", 4400, "", 2.0, 4294967295u},
        {{"--link", "phd2"}, Kind::Phd2, "127.0.0.1", 4400, "", 2.0, 1},
        {{"--link", "PHD2"}, Kind::Phd2, "127.0.0.1", 4400, "", 2.0, 1},
#ifndef _WIN32
        {{"--link", "ekos"}, Kind::Ekos, "127.0.0.1", 4400, "", 2.0, 1},
#endif
        {{"--link", "phd2:guider.local"}, Kind::Phd2, "guider.local", 4400, "", 2.0, 1},
        {{"--link", "phd2:192.168.1.20:4401"}, Kind::Phd2, "192.168.1.20", 4401, "", 2.0, 1},
        {{"--link", "phd2:[::1]:4402"}, Kind::Phd2, "::1", 4402, "", 2.0, 1},
        {{"--link", "phd2:fe80::1"}, Kind::Phd2, "fe80::1", 4400, "", 2.0, 1},
        {{"--link", "replay:night1.txt"}, Kind::Replay, "127.0.0.1", 4400, "night1.txt", 2.0, 1},
        {{"--link", "replay:C:/data/run 1.txt", "--guide-cycle", "0.5"}, Kind::Replay, "127.0.0.1", 4400,
         "C:/data/run 1.txt", 0.5, 1},
    };
    for (const Accepted &c : cases) {
        const CommandLine line = parse(c.arguments);
        // Streamed into each check below, because a failure inside the loop would otherwise not
        // tell which row it came from.
        const std::string where = c.arguments.join(' ').toStdString();
        // Checked first: an error text here explains why the fields after it are wrong. As a
        // std::string it is printed readably by GoogleTest.
        EXPECT_EQ(line.error.toStdString(), "") << where;
        EXPECT_FALSE(line.showHelp) << where;
        EXPECT_EQ(line.link.kind, c.kind) << where;
        EXPECT_EQ(line.link.host, c.host) << where;
        EXPECT_EQ(line.link.port, c.port) << where;
        EXPECT_EQ(line.link.replayFile, c.replayFile) << where;
        // Exact comparison of doubles is fine here: the typed text and the literal in the row
        // stand for the same decimal number and should give the same nearest double.
        EXPECT_EQ(line.link.guideCycleSeconds, c.guideCycleSeconds) << where;
        EXPECT_EQ(line.link.seed, c.seed) << where;
    }
}

TEST(CommandLine, RejectsBadOptionsWithAClearMessage)
{
    // The second member is a piece of the expected message, not all of it, which is why the row
    // for the simulator with radec can appear twice and check two parts of one text. Numbers just
    // outside a range matter most: 65536 is one past a 16-bit port, and 4294967296 would become
    // seed 0 if it were cut to 32 bits. 'nan' needs its own row because it compares false with
    // both limits. '%2' looks like a QString::arg() place marker and must come back as typed, with
    // the range still filled in.
    const std::pair<QStringList, QString> cases[] = {
        {{"--colour", "red"}, "Unknown option 'colour'"},
        {{"--link"}, "Missing value after '--link'"},
        {{"--link", "indi"}, "Unknown link 'indi'"},
        {{"--link", "sim:fast"}, "Unknown link 'sim:fast'"},
#ifndef _WIN32
        {{"--link", "maxim"}, "--link maxim reads MaxIm's automation object, which exists only on Windows"},
        {{"--link", "MaxIm"}, "exists only on Windows"},
#endif
        {{"--link", "replay:"}, "--link replay needs a file"},
        {{"--link", "phd2:"}, "the host is missing"},
        {{"--link", "phd2:host:"}, "the port is missing"},
        {{"--link", "phd2:host:0"}, "Bad PHD2 port '0'"},
        {{"--link", "phd2:host:65536"}, "Bad PHD2 port '65536'"},
        {{"--link", "phd2:host:http"}, "Bad PHD2 port 'http'"},
        {{"--link", "phd2:[::1"}, "no ']'"},
        {{"--link", "sim", "--guide-cycle", "0"}, "Bad guide cycle '0'"},
        {{"--link", "sim", "--guide-cycle", "-2"}, "Bad guide cycle '-2'"},
        {{"--link", "sim", "--guide-cycle", "fast"}, "Bad guide cycle 'fast'"},
        {{"--link", "sim", "--guide-cycle", "nan"}, "Bad guide cycle 'nan'"},
        {{"--link", "sim", "--guide-cycle", "inf"}, "Bad guide cycle 'inf'"},
        {{"--link", "sim", "--guide-cycle", "7200"}, "Bad guide cycle '7200'"},
        {{"--link", "sim", "--guide-cycle", "%2"}, "Bad guide cycle '%2': give seconds from 0.01 to 3600."},
        {{"--link", "sim", "--seed", "-1"}, "Bad seed '-1'"},
        {{"--link", "sim", "--seed", "1.5"}, "Bad seed '1.5'"},
        {{"--link", "sim", "--seed", "4294967296"}, "Bad seed '4294967296'"},
        {{"--link", "phd2", "--guide-cycle", "1"}, "--guide-cycle applies to the simulator and to replay"},
        {{"--link", "phd2", "--seed", "3"}, "--seed applies to the simulator"},
        {{"--link", "replay:a.txt", "--seed", "3"}, "--seed applies to the simulator"},
        {{"night1.txt"}, "Unexpected argument 'night1.txt'"},
        {{"--no-data-alarm", "-1"}, "Bad no-data alarm '-1'"},
        {{"--no-data-alarm", "soon"}, "Bad no-data alarm 'soon'"},
        {{"--no-data-alarm", "86401"}, "Bad no-data alarm '86401'"},
        {{"--link", "sim", "--sim-dropout", "20"}, "Bad drop-out '20'"},
        {{"--link", "sim", "--sim-dropout", "20:0"}, "Bad drop-out '20:0'"},
        {{"--link", "sim", "--sim-dropout", "-5:10"}, "Bad drop-out '-5:10'"},
        {{"--link", "sim", "--sim-dropout", "5:10:15"}, "Bad drop-out '5:10:15'"},
        {{"--link", "phd2", "--sim-dropout", "5:10"}, "--sim-dropout applies to the simulator"},
        {{"--link", "sim", "--axes", "radec"}, "--axes radec needs a guider that gives RA and Dec (--link phd2"},
        {{"--link", "sim", "--axes", "radec"}, "sim gives the camera's X and Y only"},
        {{"--link", "replay:a.txt", "--axes", "altaz"}, "Bad axes 'altaz'"},
        {{"--json"}, "--json goes with --report FILE"},
        {{"--out", "pics"}, "--out goes with --report FILE"},
        {{"--arcsec"}, "--arcsec goes with --report FILE"},
        {{"--report"}, "Missing value after '--report'"},
        {{"--report", "a.txt", "--link", "phd2"}, "--link and --seed do not apply"},
        {{"--report", "a.txt", "--out", ""}, "--out needs a folder"},
        {{"--report", "a.txt", "--arcsec", "--arcsec-per-pixel", "1.5"}, "not both"},
        {{"--report", "a.txt", "--arcsec-per-pixel", "0"}, "Bad pixel scale '0'"},
        {{"--report", "a.txt", "--arcsec-per-pixel", "nan"}, "Bad pixel scale 'nan'"},
    };
    for (const auto &[arguments, message] : cases) {
        const CommandLine line = parse(arguments);
        // Prints the message actually given, since a failed contains() would only report false.
        EXPECT_TRUE(line.error.contains(message)) << arguments.join(' ').toStdString() << " gave: "
                                                  << line.error.toStdString();
        // A refused command line must not ask for the help as well.
        EXPECT_FALSE(line.showHelp);
    }
}

// The alarm has its own copy of the guide cycle, apart from the link's. It holds the pace at which
// data is expected, or 0 where no pace is known in advance.
TEST(CommandLine, TheAlarmsThresholdAndTheSimulatorsDropOut)
{
    // The simulator is chosen by name: it is not the default on Windows.
    const CommandLine plain = parse({"--link", "sim"});
    EXPECT_EQ(plain.noDataAlarm.thresholdSeconds, 30);
    EXPECT_EQ(plain.noDataAlarm.guideCycleSeconds, 2.0); // the simulator's cycle
    EXPECT_EQ(plain.link.dropoutSeconds, 0);

    // The two drop-out numbers are stored as typed: 20:60.5 gives start 20 and length 60.5, not an
    // end time with 40.5 seconds between. The alarm's cycle must follow --guide-cycle, so 4
    // replaces the simulator's 2.
    const CommandLine set = parse({"--link", "sim", "--no-data-alarm", "45", "--sim-dropout", "20:60.5", "--guide-cycle", "4"});
    EXPECT_EQ(set.error.toStdString(), "");
    EXPECT_EQ(set.noDataAlarm.thresholdSeconds, 45);
    EXPECT_EQ(set.noDataAlarm.guideCycleSeconds, 4);
    EXPECT_EQ(set.link.dropoutStartSeconds, 20);
    EXPECT_EQ(set.link.dropoutSeconds, 60.5);

    // Zero is a valid setting, unlike -1, which is refused as a bad value.
    EXPECT_EQ(parse({"--no-data-alarm", "0"}).noDataAlarm.thresholdSeconds, 0); // off
    const CommandLine phd2 = parse({"--link", "phd2", "--no-data-alarm", "90"});
    EXPECT_EQ(phd2.noDataAlarm.thresholdSeconds, 90);
    EXPECT_EQ(phd2.noDataAlarm.guideCycleSeconds, 0); // learnt from its steps
    // The link itself still holds the default cycle of 2.0 for a replay, so the alarm must not
    // simply copy it. Only a typed cycle, as in the next check, sets the pace.
    EXPECT_EQ(parse({"--link", "replay:guide.txt"}).noDataAlarm.guideCycleSeconds, 0); // a guide log's own pace
    EXPECT_EQ(parse({"--link", "replay:a.txt", "--guide-cycle", "5"}).noDataAlarm.guideCycleSeconds, 5);
}

TEST(CommandLine, Axes)
{
    // Some rows give a GuideAxes value for the GuideLogAxes member, so the two names must stay
    // interchangeable.
    const struct {
        QStringList arguments;
        GuideLogAxes axes;
    } cases[] = {
        {{"--link", "phd2", "--axes", "radec"}, GuideAxes::RaDec},
        {{"--link", "phd2", "--axes", "xy"}, GuideAxes::Camera},
        {{"--link", "sim", "--axes", "xy"}, GuideAxes::Camera},
        // Without --link the remembered guider decides whether it can give them (runAxes).
        {{"--axes", "radec"}, GuideAxes::RaDec},
        {{"--link", "replay:g.txt"}, GuideLogAxes::Camera},
        {{"--link", "replay:g.txt", "--axes", "xy"}, GuideLogAxes::Camera},
        {{"--link", "replay:g.txt", "--axes", "camera"}, GuideLogAxes::Camera}, // the older name of xy
        {{"--link", "replay:g.txt", "--axes", "RaDec"}, GuideLogAxes::RaDec},
        {{"--report", "g.txt", "--axes", "radec"}, GuideLogAxes::RaDec},
    };
    for (const auto &[arguments, axes] : cases) {
        const CommandLine line = parse(arguments);
        EXPECT_EQ(line.error.toStdString(), "") << arguments.join(' ').toStdString();
        EXPECT_EQ(line.link.axes, axes) << arguments.join(' ').toStdString();
        // Tells a typed choice from the default: 'replay:g.txt' alone and with '--axes xy' both
        // end with the camera's axes, but only the second was asked for. The check looks for
        // '--axes' as a separate argument, so a row written as '--axes=xy' would not fit it.
        EXPECT_EQ(line.axesGiven, arguments.contains("--axes"));
    }
}

// Covers what a remembered guider may fill in: the link when none was typed, and the axes when
// none were typed. The two are decided separately.
TEST(CommandLine, RememberedGuiderOnlyWithoutLink)
{
    LinkOptions remembered;
    remembered.kind = LinkOptions::Kind::Phd2;
    remembered.host = "guider.local";
    remembered.port = 4401;
    remembered.replayFile = "guide.txt";
    remembered.axes = GuideLogAxes::RaDec;

    // Not const, because takeRememberedLink() writes into it.
    CommandLine plain = parse({});
    takeRememberedLink(plain, remembered);
    EXPECT_EQ(plain.link.kind, LinkOptions::Kind::Phd2);
    EXPECT_EQ(plain.link.host, "guider.local");
    EXPECT_EQ(plain.link.port, 4401);
    EXPECT_EQ(plain.link.axes, GuideLogAxes::RaDec);
    // The alarm's pace was set during parsing for the default link, so it has to be worked out
    // again once the remembered link replaces that one.
    EXPECT_EQ(plain.noDataAlarm.guideCycleSeconds, 0); // PHD2's pace is learnt, not the simulator's

    CommandLine replayAxes = parse({"--link", "replay:guide.txt", "--axes", "xy"});
    remembered.kind = LinkOptions::Kind::Replay;
    replayAxes.linkGiven = false; // as if only --axes had been given for the remembered replay
    takeRememberedLink(replayAxes, remembered);
    // The typed xy wins over the remembered RaDec, although the rest of the link comes from
    // memory.
    EXPECT_EQ(replayAxes.link.axes, GuideLogAxes::Camera);
    // Puts the remembered guider back to PHD2 for the case that follows.
    remembered.kind = LinkOptions::Kind::Phd2;


    // --link overrides the guider, not the axes; a guider with the camera's axes only names X
    // and Y and says why.
    CommandLine linkGiven = parse({"--link", "sim"});
    takeRememberedLink(linkGiven, remembered);
    EXPECT_EQ(linkGiven.link.kind, LinkOptions::Kind::Simulator);
    // The remembered wish is kept even though the simulator cannot meet it. Typing '--link sim
    // --axes radec' is an error, but a remembered choice must not stop the start: runAxes() falls
    // back to the camera's axes and returns a note instead.
    EXPECT_EQ(linkGiven.link.axes, GuideAxes::RaDec);
    EXPECT_EQ(linkGiven.noDataAlarm.guideCycleSeconds, 2);
    const RunAxes shown = runAxes(linkGiven.link);
    EXPECT_EQ(shown.axes, GuideAxes::Camera);
    EXPECT_EQ(shown.note, "The simulated guider gives camera X and Y only: its errors are named X and Y, not RA and Dec");
    EXPECT_EQ(runAxes(plain.link).axes, GuideAxes::RaDec); // PHD2 gives them
    EXPECT_EQ(runAxes(plain.link).note, "");
}

// Covers the options for replaying a guide log and for --report, which fills an optional report
// that stays unset for an ordinary run.
TEST(CommandLine, ReportAndGuideLogOptions)
{
    const CommandLine replay = parse({"--link", "replay:guide.txt", "--axes", "RADEC"});
    EXPECT_EQ(replay.error.toStdString(), "");
    EXPECT_EQ(replay.link.axes, GuideLogAxes::RaDec);
    EXPECT_FALSE(replay.link.guideCycleGiven); // a guide log keeps its own pace
    EXPECT_FALSE(replay.report);
    // The typed 2 equals the default, so the value alone cannot show that a cycle was given. The
    // flag does, and it decides whether the log's own pace is replaced.
    EXPECT_TRUE(parse({"--link", "replay:guide.txt", "--guide-cycle", "2"}).link.guideCycleGiven);

    const CommandLine plain = parse({"--report", "night.txt"});
    // ASSERT rather than EXPECT, because the lines below dereference the report and must not run
    // without one.
    ASSERT_TRUE(plain.report) << plain.error.toStdString();
    EXPECT_EQ(plain.report->file, "night.txt");
    EXPECT_FALSE(plain.report->json);
    EXPECT_EQ(plain.report->outDir, "");
    EXPECT_FALSE(plain.report->arcsecPerPixel);
    EXPECT_FALSE(plain.report->arcsec);
    EXPECT_EQ(plain.report->axes, GuideLogAxes::Camera);

    const CommandLine full = parse({"--report", "night.txt", "--json", "--out", "pics", "--arcsec-per-pixel", "1.53",
                                    "--axes", "radec", "--guide-cycle", "0.5"});
    ASSERT_TRUE(full.report) << full.error.toStdString();
    EXPECT_TRUE(full.report->json);
    EXPECT_EQ(full.report->outDir, "pics");
    EXPECT_EQ(full.report->arcsecPerPixel, 1.53);
    // The axes and the guide cycle are typed as general options, but the report needs them in its
    // own fields too.
    EXPECT_EQ(full.report->axes, GuideLogAxes::RaDec);
    EXPECT_EQ(full.report->guideCycleSeconds, 0.5);
    // Needs a command line of its own, since --arcsec and --arcsec-per-pixel are refused together.
    EXPECT_TRUE(parse({"--report", "night.txt", "--arcsec"}).report->arcsec);
}

TEST(CommandLine, HelpDescribesEveryLinkWithAnExample)
{
    // The last list shows that help is still recognised after another option.
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--link", "phd2", "-h"}}) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.showHelp);
        EXPECT_TRUE(line.error.isEmpty());
    }
    // The help text is filled in by an ordinary parse, without --help. Some pieces below end in a
    // space or a line break on purpose: '--arcsec ' would otherwise be found inside
    // '--arcsec-per-pixel', and the bare phd2 example inside the one with an address.
    const QString help = parse({}).helpText;
    for (const char *text : {"Usage: velmora [options]\n", "--link <LINK>", "--guide-cycle <SECONDS>", "--seed <N>",
                             "--no-data-alarm <SECONDS>", "--sim-dropout <START:SECONDS>",
                             "--help", "--version", "-platform", "sim", "phd2:HOST[:PORT]",
                             "replay:FILE", "velmora --link sim --guide-cycle 0.2 --seed 7", "velmora --link phd2\n",
                             "velmora --link phd2:192.168.1.20:4401", "velmora --link replay:night1.txt", "--axes <AXES>",
                             "--report <FILE>", "--json", "--out <DIR>", "--arcsec-per-pixel <N>", "--arcsec ",
                             "--serve <[ADDRESS:]PORT>", "--serve-token <TOKEN>"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
#ifndef _WIN32
    // MaxIm's automation object exists only on Windows: elsewhere the help does not offer it.
    EXPECT_FALSE(help.contains(QStringLiteral("maxim"), Qt::CaseInsensitive));
    // The default marked in the help has to agree with LinkOptions::DefaultKind, which is the
    // simulator here.
    EXPECT_TRUE(help.contains(QStringLiteral("sim (default)")));
    // Ekos publishes on the session bus, which Linux has.
    EXPECT_TRUE(help.contains(QStringLiteral("\n  ekos ")));
#endif
}

// Night vision is independent of the link, so the switch is tried alone, after a link and between
// a toolkit option and a link.
TEST(CommandLine, NightSwitchesNightVisionOnWithAnyLink)
{
    EXPECT_FALSE(parse({}).night);
    for (const QStringList &arguments : {QStringList{"--night"}, QStringList{"--link", "phd2", "--night"},
                                         QStringList{"-style", "fusion", "--night", "--link", "sim", "--seed", "2"}}) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.night) << arguments.join(' ').toStdString();
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    }
    EXPECT_FALSE(parse({"--night=yes"}).error.isEmpty()); // a switch takes no value
    EXPECT_TRUE(parse({}).helpText.contains("--night"));
}

TEST(CommandLine, QtsOwnOptionsAreLeftToTheToolkit)
{
    // The parser has to know which toolkit options take a value: 'offscreen' belongs to -platform
    // and must not count as an unexpected argument, while -reverse takes nothing and the next word
    // is an option again. One or two dashes and the '=' form are covered too.
    const QStringList cases[] = {
        {"-platform", "offscreen"},
        {"--platform", "offscreen", "--link", "sim"},
        {"-style", "fusion"},
        {"-style=fusion"},
        {"-display", ":0"},
        {"-reverse"},
        {"-qwindowgeometry", "640x480+10+10", "--link", "sim", "--seed", "3"},
        {"-platform", "offscreen", "-reverse", "-stylesheet=a.qss", "-widgetcount"},
    };
    for (const QStringList &arguments : cases) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.error.isEmpty()) << arguments.join(' ').toStdString() << ": " << line.error.toStdString();
        // Shows that the words after a toolkit option are still read as ours; without 'sim' among
        // them the link stays the default.
        EXPECT_EQ(line.link.kind, arguments.contains("sim") ? Kind::Simulator : LinkOptions::DefaultKind);
    }
    EXPECT_EQ(parse({"-platform", "offscreen", "--link", "sim", "--seed", "3"}).link.seed, 3u);
    // A value that only looks like an option of ours stays the toolkit's.
    EXPECT_TRUE(parse({"-qwindowtitle", "--seed"}).error.isEmpty());
    EXPECT_TRUE(parse({"-platform", "offscreen", "--help"}).showHelp);
    // '-platforms' begins with a toolkit option's name, so names must match as a whole and not by
    // their start.
    EXPECT_FALSE(parse({"-platforms", "x"}).error.isEmpty()); // not one of Qt's
}

// Both spellings raise the same flag, which stays down on a plain start.
TEST(CommandLine, VersionIsAskedForAlone)
{
    EXPECT_TRUE(parse({"--version"}).showVersion);
    EXPECT_TRUE(parse({"-v"}).showVersion);
    EXPECT_FALSE(parse({}).showVersion);
}

TEST(CommandLine, TheLivePageListensOnlyWhereAsked)
{
    const struct {
        QStringList arguments;
        bool enabled;
        QString address;
        quint16 port;
        QString token;
    } cases[] = {
        {{}, false, "127.0.0.1", 0, ""},
        {{"--serve", "8080"}, true, "127.0.0.1", 8080, ""},
        {{"--serve", "0.0.0.0:8080"}, true, "0.0.0.0", 8080, ""},
        {{"--serve", "192.168.1.20:80", "--serve-token", "night 42"}, true, "192.168.1.20", 80, "night 42"},
        {{"--serve", "0.0.0.0:80", "--serve-token", ""}, true, "0.0.0.0", 80, ""},
        {{"--serve", "8080", "--serve-token", QString(256, 't')}, true, "127.0.0.1", 8080, QString(256, 't')},
        {{"--serve", "localhost:65535"}, true, "127.0.0.1", 65535, ""},
        {{"--serve", "[::]:8080"}, true, "::", 8080, ""},
        {{"--serve", "[::1]:1"}, true, "::1", 1, ""},
    };
    for (const auto &c : cases) {
        const CommandLine line = parse(c.arguments);
        const std::string where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error.toStdString(), "") << where;
        EXPECT_EQ(line.serve.enabled, c.enabled) << where;
        // Compares the address in its text form, so the row shows what the parser made of the
        // input, such as ::1 from '[::1]:1'.
        EXPECT_EQ(line.serve.address.toString().toStdString(), c.address.toStdString()) << where;
        EXPECT_EQ(line.serve.port, c.port) << where;
        EXPECT_EQ(line.serve.token.toStdString(), c.token.toStdString()) << where;
        EXPECT_EQ(line.serve.tokenGiven, c.arguments.contains("--serve-token")) << where;
    }

    // Here the whole message must match, unlike the table of bad options above. A value without a
    // colon is read as a port, so 'web' is a bad port, while 'telescope.local:8080' has a good
    // port and fails on its address, since a host name is not looked up. The token of 257
    // characters is one more than the longest accepted above.
    const std::pair<QStringList, QString> refused[] = {
        {{"--serve", "0"}, "Bad --serve port '0': give a number from 1 to 65535."},
        {{"--serve", "65536"}, "Bad --serve port '65536': give a number from 1 to 65535."},
        {{"--serve", "0.0.0.0:"}, "Bad --serve port '': give a number from 1 to 65535."},
        {{"--serve", "web"}, "Bad --serve port 'web': give a number from 1 to 65535."},
        {{"--serve", "telescope.local:8080"},
         "Bad --serve address 'telescope.local': give this computer's IP address, 0.0.0.0 for every interface, "
         "or leave it out for this computer only."},
        {{"--serve", "[::1]8080"}, "Bad --serve '[::1]8080': write an IPv6 address as [ADDRESS]:PORT."},
        {{"--serve-token", "x"}, "--serve-token applies to the live page: give --serve too."},
        {{"--serve", "8080", "--serve-token", QString(257, 't')},
         "--serve-token is too long: give at most 256 characters."},
        {{"--report", "night.txt", "--serve", "8080"}, "--serve applies to a recording in the window, not to --report."},
    };
    // Comparing the full text also catches a second error slipping in ahead of the expected one.
    for (const auto &[arguments, message] : refused)
        EXPECT_EQ(parse(arguments).error.toStdString(), message.toStdString()) << arguments.join(' ').toStdString();
}
