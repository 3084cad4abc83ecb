#pragma once

#include "link_factory.h"

#include <QString>

#include <string>

class QSettings;

namespace velmora {

/// The guider chosen in the Guider dialog, kept with Velmora's own preferences (velmora.conf,
/// beside the settings file; never in the settings file itself) and used at the next start.
/// Only what the dialog sets is kept: the kind, PHD2's host and port, the replayed file and
/// the axes.
struct RememberedGuider {
    bool present = false; ///< false: nothing was chosen yet, or what was kept cannot be used
    LinkOptions link;     ///< the choice over the defaults
    QString problem;      ///< a kept value that was left out, and why; empty when none
};

/// The guider of this run and where a new choice is kept, for the Guider dialog and the prompt.
struct GuiderSetup {
    LinkOptions run;                 ///< the link this run reads
    std::string runName;             ///< its name in messages ("PHD2 at 127.0.0.1:4400")
    bool runFromCommandLine = false; ///< --link chose it, over the remembered choice
    std::string axesNote;            ///< why RA and Dec were chosen but X and Y are named (runAxes)
    QSettings *preferences = nullptr; ///< none: the preferences file cannot be used
};

/// Reads the kept choice. A value this build cannot use (a guider it cannot reach, a port
/// out of range, an empty host or file) leaves the whole choice out and says so in `problem`.
RememberedGuider readRememberedGuider(const QSettings &preferences);

/// Keeps `link`'s kind, address, file and axes for the next start.
void rememberGuider(QSettings &preferences, const LinkOptions &link);

/// "xy" or "radec", as the command line and the preferences write the axes.
QString axesKey(GuideLogAxes axes);

} // namespace velmora
