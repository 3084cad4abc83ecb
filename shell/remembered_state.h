#pragma once

#include <QSettings>
#include <QString>

#include <memory>

namespace velmora {

/// The file that keeps what a run leaves for the next (night vision) when it can be trusted:
/// absent, or a regular file (or a link to one) small enough to be ours. Otherwise it is
/// neither read nor written: null comes back and `problem` names the file and the cause.
std::unique_ptr<QSettings> openRememberedState(const QString &path, QString &problem);

} // namespace velmora
