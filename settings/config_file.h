#pragma once

#include "config_record.h"

#include <QString>

#include <string>
#include <vector>

namespace velmora {

/// The settings file's name in the settings folder (`ProgramFolders::settings`).
inline constexpr const char *ConfigFileName = "config.txt";

/// What Load Last Saved gets from the settings file.
struct ConfigFileRead {
    ConfigRead record;
    /// Empty when the record may fill the dialog; otherwise a message naming the file and
    /// the reason (missing, not a regular file, unreadable, too large, empty, binary, or no
    /// whole group of 19 fields).
    QString problem;
};

/// Reads the settings file at `path`.
ConfigFileRead readConfigFile(const QString &path);

/// The message that names the fields of the settings file at `path` that Load Last Saved
/// left out (`SetupState::fillFromConfig`).
QString fieldsLeftOutMessage(const QString &path, const std::vector<std::string> &leftOut);

/// Replaces the settings file at `path` with `record`, whole or not at all, making its folder
/// first when missing. Gives an empty text on success, otherwise a message naming the file
/// and the reason.
QString writeConfigFile(const QString &path, const ConfigRecord &record);

} // namespace velmora
