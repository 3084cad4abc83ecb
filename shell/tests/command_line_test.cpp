#include "command_line.h"

#include <gtest/gtest.h>

using namespace velmora;
using Kind = LinkOptions::Kind;

namespace {

CommandLine parse(const QStringList &options)
{
    return parseCommandLine(QStringList{QStringLiteral("velmora")} + options);
}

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
        {{}, Kind::Simulator, "127.0.0.1", 4400, "", 2.0, 1},
        {{"--link", "sim"}, Kind::Simulator, "127.0.0.1", 4400, "", 2.0, 1},
        {{"--link=sim", "--guide-cycle", "0.2", "--seed", "7"}, Kind::Simulator, "127.0.0.1", 4400, "", 0.2, 7},
        {{"--seed", "4294967295"}, Kind::Simulator, "127.0.0.1", 4400, "", 2.0, 4294967295u},
        {{"--link", "phd2"}, Kind::Phd2, "127.0.0.1", 4400, "", 2.0, 1},
        {{"--link", "PHD2"}, Kind::Phd2, "127.0.0.1", 4400, "", 2.0, 1},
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
        const std::string where = c.arguments.join(' ').toStdString();
        EXPECT_EQ(line.error.toStdString(), "") << where;
        EXPECT_FALSE(line.showHelp) << where;
        EXPECT_EQ(line.link.kind, c.kind) << where;
        EXPECT_EQ(line.link.host, c.host) << where;
        EXPECT_EQ(line.link.port, c.port) << where;
        EXPECT_EQ(line.link.replayFile, c.replayFile) << where;
        EXPECT_EQ(line.link.guideCycleSeconds, c.guideCycleSeconds) << where;
        EXPECT_EQ(line.link.seed, c.seed) << where;
    }
}

TEST(CommandLine, RejectsBadOptionsWithAClearMessage)
{
    const std::pair<QStringList, QString> cases[] = {
        {{"--colour", "red"}, "Unknown option 'colour'"},
        {{"--link"}, "Missing value after '--link'"},
        {{"--link", "indi"}, "Unknown link 'indi'"},
        {{"--link", "sim:fast"}, "Unknown link 'sim:fast'"},
        {{"--link", "replay:"}, "--link replay needs a file"},
        {{"--link", "phd2:"}, "the host is missing"},
        {{"--link", "phd2:host:"}, "the port is missing"},
        {{"--link", "phd2:host:0"}, "Bad PHD2 port '0'"},
        {{"--link", "phd2:host:65536"}, "Bad PHD2 port '65536'"},
        {{"--link", "phd2:host:http"}, "Bad PHD2 port 'http'"},
        {{"--link", "phd2:[::1"}, "no ']'"},
        {{"--guide-cycle", "0"}, "Bad guide cycle '0'"},
        {{"--guide-cycle", "-2"}, "Bad guide cycle '-2'"},
        {{"--guide-cycle", "fast"}, "Bad guide cycle 'fast'"},
        {{"--guide-cycle", "nan"}, "Bad guide cycle 'nan'"},
        {{"--guide-cycle", "inf"}, "Bad guide cycle 'inf'"},
        {{"--guide-cycle", "7200"}, "Bad guide cycle '7200'"},
        {{"--seed", "-1"}, "Bad seed '-1'"},
        {{"--seed", "1.5"}, "Bad seed '1.5'"},
        {{"--seed", "4294967296"}, "Bad seed '4294967296'"},
        {{"--link", "phd2", "--guide-cycle", "1"}, "--guide-cycle applies to the simulator and to replay"},
        {{"--link", "phd2", "--seed", "3"}, "--seed applies to the simulator"},
        {{"--link", "replay:a.txt", "--seed", "3"}, "--seed applies to the simulator"},
        {{"night1.txt"}, "Unexpected argument 'night1.txt'"},
    };
    for (const auto &[arguments, message] : cases) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.error.contains(message)) << arguments.join(' ').toStdString() << " gave: "
                                                  << line.error.toStdString();
        EXPECT_FALSE(line.showHelp);
    }
}

TEST(CommandLine, HelpDescribesEveryLinkWithAnExample)
{
    for (const QStringList &arguments : {QStringList{"--help"}, QStringList{"-h"}, QStringList{"--link", "phd2", "-h"}}) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.showHelp);
        EXPECT_TRUE(line.error.isEmpty());
    }
    const QString help = parse({}).helpText;
    for (const char *text : {"Usage: velmora [options]\n", "--link <LINK>", "--guide-cycle <SECONDS>", "--seed <N>",
                             "--help", "--version", "-platform", "sim", "phd2:HOST[:PORT]",
                             "replay:FILE", "velmora --link sim --guide-cycle 0.2 --seed 7", "velmora --link phd2\n",
                             "velmora --link phd2:192.168.1.20:4401", "velmora --link replay:night1.txt"})
        EXPECT_TRUE(help.contains(QString::fromUtf8(text))) << text;
}

TEST(CommandLine, NightSwitchesNightVisionOnWithAnyLink)
{
    EXPECT_FALSE(parse({}).night);
    for (const QStringList &arguments : {QStringList{"--night"}, QStringList{"--link", "phd2", "--night"},
                                         QStringList{"-style", "fusion", "--night", "--seed", "2"}}) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.night) << arguments.join(' ').toStdString();
        EXPECT_TRUE(line.error.isEmpty()) << line.error.toStdString();
    }
    EXPECT_FALSE(parse({"--night=yes"}).error.isEmpty()); // a switch takes no value
    EXPECT_TRUE(parse({}).helpText.contains("--night"));
}

TEST(CommandLine, QtsOwnOptionsAreLeftToTheToolkit)
{
    const QStringList cases[] = {
        {"-platform", "offscreen"},
        {"--platform", "offscreen", "--link", "sim"},
        {"-style", "fusion"},
        {"-style=fusion"},
        {"-display", ":0"},
        {"-reverse"},
        {"-qwindowgeometry", "640x480+10+10", "--seed", "3"},
        {"-platform", "offscreen", "-reverse", "-stylesheet=a.qss", "-widgetcount"},
    };
    for (const QStringList &arguments : cases) {
        const CommandLine line = parse(arguments);
        EXPECT_TRUE(line.error.isEmpty()) << arguments.join(' ').toStdString() << ": " << line.error.toStdString();
        EXPECT_EQ(line.link.kind, Kind::Simulator);
    }
    EXPECT_EQ(parse({"-platform", "offscreen", "--seed", "3"}).link.seed, 3u);
    // A value that only looks like an option of ours stays the toolkit's.
    EXPECT_TRUE(parse({"-qwindowtitle", "--seed"}).error.isEmpty());
    EXPECT_TRUE(parse({"-platform", "offscreen", "--help"}).showHelp);
    EXPECT_FALSE(parse({"-platforms", "x"}).error.isEmpty()); // not one of Qt's
}

TEST(CommandLine, VersionIsAskedForAlone)
{
    EXPECT_TRUE(parse({"--version"}).showVersion);
    EXPECT_TRUE(parse({"-v"}).showVersion);
    EXPECT_FALSE(parse({}).showVersion);
}
