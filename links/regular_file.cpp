/*
 * Opens and reads a file only once its path is known to lead to a regular one. The functions build
 * on each other: the read asks for an opened file, the opening asks for the kind of file, and the
 * cause in words is handed up when either stops.
 */
#include "regular_file.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {
constexpr qint64 ChunkBytes = 64 * 1024;
} // namespace

QString notRegularFile(const QString &path)
{
    const QFileInfo info(path); // follows links
    // Nothing at the path also gives an empty answer, so openRegularFile() tests for existence
    // before it asks here.
    if (!info.exists() || info.isFile())
        return {};
    if (info.isDir())
        return QStringLiteral("it is a folder, not a file");
    return QStringLiteral("it is not a regular file (a device, a pipe or a socket)");
}

OpenedFile openRegularFile(const QString &path)
{
    OpenedFile opened;
    if (!QFileInfo::exists(path)) {
        opened.missing = true;
        opened.problem = QStringLiteral("it does not exist");
        return opened;
    }
    opened.problem = notRegularFile(path);
    if (!opened.problem.isEmpty())
        return opened;
    auto file = std::make_unique<QFile>(path);
    if (!file->open(QIODevice::ReadOnly)) {
        opened.problem = file->errorString();
        return opened;
    }
    opened.file = std::move(file);
    return opened;
}

FileBytes readRegularFile(const QString &path, qint64 limit)
{
    FileBytes read;
    OpenedFile opened = openRegularFile(path);
    if (!opened.file) {
        read.problem = opened.problem;
        read.missing = opened.missing;
        return read;
    }
    QFile &file = *opened.file;
    // Room for what the file says it holds, within the limit; the loop still decides.
    read.bytes.reserve(qsizetype(std::clamp<qint64>(file.size(), 0, limit) + 1));
    for (;;) {
        const qsizetype had = read.bytes.size();
        // Asks for one byte past the limit, so that a file that is too large shows itself: with a
        // limit of 10 and 10 bytes held, one more is wanted, and if it comes 11 > 10 ends the
        // read.
        const qint64 want = std::min<qint64>(ChunkBytes, limit + 1 - had);
        read.bytes.resize(had + qsizetype(want));
        const qint64 got = file.read(read.bytes.data() + had, want);
        read.bytes.resize(had + qsizetype(std::max<qint64>(got, 0)));
        if (got < 0) {
            read.problem = file.errorString();
            read.bytes.clear();
            return read;
        }
        if (read.bytes.size() > limit) {
            read.tooLarge = true;
            read.problem = QStringLiteral("it holds more than %1 bytes").arg(limit);
            read.bytes.clear();
            return read;
        }
        // At least one byte was asked for, since the size is within the limit here, so 0 means the
        // end of the data.
        if (got == 0)
            return read;
    }
}

} // namespace velmora
