#pragma once

#include <QString>

namespace velmora {

/// Where the program finds its files and keeps the user's.
struct ProgramFolders {
    QString program;  ///< the folder that holds the executable
    QString data;     ///< the alert sounds and the window icon
    QString settings; ///< the settings file
    QString saving;   ///< where the save dialog starts
    bool installed = false;
    QString recordings = {}; ///< the journal of a running recording and the files saved when the table fills
};

/// Every folder is `folder`: a program run where it was built keeps everything beside it.
ProgramFolders besideProgram(const QString &folder);

/// Decides where the files lie for the executable in `executableFolder`. Installed means the
/// executable lies in PREFIX/bin with PREFIX/share/velmora beside it (the layout the install
/// step makes, whatever PREFIX was chosen then); the program's folder is not writable then, so
/// the settings go to `userConfigFolder`/velmora and the save dialog starts in `homeFolder`.
/// Anything else is a build folder: everything beside the program.
ProgramFolders programFolders(const QString &executableFolder, const QString &userConfigFolder,
                              const QString &homeFolder);

/// The user's folder for the settings of programs: ~/.config on Linux, the roaming
/// %APPDATA% on Windows (it follows the person from one computer to the next).
QString userConfigRoot();

/// The folders of this run: the application's folder, the user's configuration and home
/// folders; recordings always go to the user's data folder (~/.local/share/velmora), where a
/// crashed run's journal is found whichever way Velmora was started. Needs a QCoreApplication.
ProgramFolders currentProgramFolders();

} // namespace velmora
