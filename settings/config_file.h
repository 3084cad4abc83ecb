#pragma once

#include "config_record.h"

#include <QString>

namespace velmora {

/// The settings file's name in the settings folder (`ProgramFolders::settings`).
inline constexpr const char *ConfigFileName = "config.txt";

/// What Load Last Saved gets from the settings file.
struct ConfigFileRead {
    ConfigRead record;
    /// Empty when the record may fill the dialog; otherwise a message naming the file and
    /// the reason (missing, unreadable, too large, or no whole group of 19 fields).
    QString problem;
};

/// Reads the settings file at `path`. A file of zero bytes is no problem: it gives the
/// record of no group (boxes 0, switches 0, graph settings left alone).
ConfigFileRead readConfigFile(const QString &path);

/// Replaces the settings file at `path` with `record`, whole or not at all, making its folder
/// first when missing. Gives an empty text on success, otherwise a message naming the file
/// and the reason.
QString writeConfigFile(const QString &path, const ConfigRecord &record);

} // namespace velmora
