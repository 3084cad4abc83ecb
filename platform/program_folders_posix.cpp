/*
 * On this platform Qt's generic configuration folder is already the right one.
 */
#include "program_folders.h"

#include <QStandardPaths>

namespace velmora {

QString userConfigRoot() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

} // namespace velmora
