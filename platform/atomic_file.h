#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

/// Replaces the file at `path` with `content`, whole or not at all: the content is written
/// beside the file and renamed over it only once every byte has reached the disk. On failure
/// the previous file is untouched and the reason comes back; on success the text is empty.
/// A link is followed: the file it points to is replaced. What is not a regular file (a
/// folder, a device, a pipe) is never replaced.
QString writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace velmora
