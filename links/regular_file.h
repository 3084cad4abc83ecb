#pragma once

// Files that come from outside (settings, replays, reports, journals) are read only when they
// are regular files: a device streams without end, a pipe blocks the reader until someone
// writes into it, and the size the system reports for either is 0. So the kind of file is
// checked before it is opened, and a read is bounded by the bytes that came, never by a size.

#include <QByteArray>
#include <QFile>
#include <QString>

#include <memory>

namespace velmora {

/// Why `path` is not a regular file (a folder, a device, a pipe, a socket), following links;
/// empty for a regular file, a link to one, or nothing at all. The words follow the file's
/// name: "/dev/zero: it is not a regular file (a device, a pipe or a socket)".
QString notRegularFile(const QString &path);

/// A regular file opened for reading, or why not.
struct OpenedFile {
    std::unique_ptr<QFile> file; ///< open for reading; null when `problem` is set
    QString problem;             ///< the cause in words, to follow the file's name
    bool missing = false;        ///< nothing at the path (a dangling link included)
};

/// Opens the regular file at `path`, or the one a link there points to; anything else is
/// refused without being opened.
OpenedFile openRegularFile(const QString &path);

/// A whole file's bytes, or why not.
struct FileBytes {
    QByteArray bytes;
    QString problem;       ///< empty when read whole; otherwise the cause, to follow the name
    bool missing = false;  ///< nothing at the path
    bool tooLarge = false; ///< more than the limit came: `problem` says so in general words
};

/// Reads the regular file at `path` whole when it holds at most `limit` bytes (counted as they
/// are read).
FileBytes readRegularFile(const QString &path, qint64 limit);

} // namespace velmora
