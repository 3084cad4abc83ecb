/*
 * Decides which folders a run uses, from the place of its executable. currentProgramFolders passes
 * the real locations to programFolders, which either keeps everything beside the program or picks
 * the installed layout, and then sets the recordings folder itself.
 */
#include "program_folders.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace velmora {

ProgramFolders besideProgram(const QString &folder)
{
    return {folder, folder, folder, folder, false, folder};
}

ProgramFolders programFolders(const QString &executableFolder, const QString &userConfigFolder,
                              const QString &homeFolder)
{
    // VELMORA_BIN_DIR_NAME and VELMORA_DATA_FROM_BIN come from the build's install layout.
    const QDir bin(executableFolder);
    const QString data = QDir::cleanPath(bin.filePath(QStringLiteral(VELMORA_DATA_FROM_BIN)));
    // Both must hold: a build folder that merely has the same name, without the data folder, does
    // not count as installed.
    const bool installed = bin.dirName() == QLatin1String(VELMORA_BIN_DIR_NAME) && QFileInfo(data).isDir();
    if (!installed)
        return besideProgram(executableFolder);
    return {executableFolder, data, QDir(userConfigFolder).filePath(QStringLiteral("velmora")), homeFolder, true};
}

ProgramFolders currentProgramFolders()
{
    ProgramFolders folders = programFolders(QCoreApplication::applicationDirPath(),
                                            userConfigRoot(),
                                            QDir::homePath());
    // Replaces the value from either layout; the installed one leaves it empty.
    folders.recordings = QDir(QStandardPaths::writableLocation(QStandardPaths::GenericDataLocation)).filePath("velmora");
    return folders;
}

} // namespace velmora
