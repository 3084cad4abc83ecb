#include "program_folders.h"

#include <QDir>
#include <QStandardPaths>

namespace velmora {

// Qt's generic configuration folder is the local %LOCALAPPDATA%; settings belong in the roaming one.
QString userConfigRoot()
{
    const QString roaming = qEnvironmentVariable("APPDATA");
    if (!roaming.isEmpty())
        return QDir::fromNativeSeparators(roaming);
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
}

} // namespace velmora
