#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>

namespace velmora::test {

/// A file's bytes, or "<missing>" when it cannot be read, so a comparison shows which.
inline QByteArray fileContents(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
}

} // namespace velmora::test
