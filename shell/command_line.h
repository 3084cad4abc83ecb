#pragma once

#include "link_factory.h"
#include "no_data_alarm.h"
#include "serve_address.h"
#include "night_report.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace velmora {

/// Without --no-data-alarm: seconds without a measurement that raise the alarm.
constexpr double DefaultNoDataAlarmSeconds = 30;

/// What the command line asks for.
struct CommandLine {
    LinkOptions link;   ///< the guider link and its options
    bool linkGiven = false; ///< --link was given: the remembered guider is not used this run
    bool axesGiven = false; ///< --axes was given: the remembered axes are not used this run
    /// The no-measurement alarm: its threshold, and the guide cycle of the simulator or the replay.
    NoDataAlarmSettings noDataAlarm{DefaultNoDataAlarmSeconds, 0, 30};
    ServeOptions serve; ///< the live page: whether, where, and its token
    std::optional<ReportOptions> report; ///< --report: print the numbers and exit
    bool showHelp = false; ///< --help: print helpText and exit with status 0
    bool showVersion = false; ///< --version: print the version and exit with status 0
    bool night = false; ///< --night: start in night vision
    QString helpText;   ///< the usage, every link with an example
    QString error;      ///< empty, or a bad option or value: print it and exit with status 2
};

/// Parses the program's arguments, the program's name first, as main() receives them. Qt's
/// own options (-platform, -style, -reverse, ...) are passed over: QApplication reads them.
CommandLine parseCommandLine(const QStringList &arguments);

/// The guider remembered from the Guider dialog: its axes unless --axes was given; its kind,
/// address and file unless --link was given (the no-measurement alarm then learns the pace
/// of a guider that keeps its own).
void takeRememberedLink(CommandLine &commandLine, const LinkOptions &remembered);

} // namespace velmora
