#pragma once

#include <QByteArray>
#include <QString>

#include <functional>
#include <string_view>

namespace velmora {

/// Replaces the file at `path` with `content`, whole or not at all: the content is written
/// beside the file and renamed over it only once every byte has reached the disk. On failure
/// the previous file is untouched and the reason comes back; on success the text is empty.
/// A link is followed: the file it points to is replaced. What is not a regular file (a
/// folder, a device, a pipe) is never replaced.
QString writeFileAtomically(const QString &path, const QByteArray &content);

/// The same for content made a piece at a time: `produce` hands each piece to the writer it
/// is given, so a large file is never whole in memory. Whole or not at all, as above.
using PieceWriter = std::function<void(std::string_view piece)>;
QString writeFileAtomically(const QString &path, const std::function<void(const PieceWriter &write)> &produce);

} // namespace velmora
