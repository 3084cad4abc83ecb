#pragma once

#include <QByteArray>
#include <QString>

namespace velmora {

/// Replaces the file at `path` with `content`, whole or not at all: the content is written
/// beside the file and renamed over it only once every byte has reached the disk. On failure
/// the previous file is untouched and the reason comes back; on success the text is empty.
QString writeFileAtomically(const QString &path, const QByteArray &content);

} // namespace velmora
