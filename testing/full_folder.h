#pragma once

#include <QDir>
#include <QFile>
#include <QMap>
#include <QProcess>
#include <QTemporaryDir>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace velmora::test {

/// Whether this run may mount a file system (root on Linux; never on Windows, where the
/// full-disk tests skip).
inline bool mayMount()
{
#ifdef _WIN32
    return false;
#else
    return geteuid() == 0;
#endif
}

/// A folder on a tiny filesystem with every block taken, holding the given files: a new
/// file's data fails when it is flushed, as on a full disk. Mounting needs root (as in CI);
/// elsewhere ready() is false and `why` says so.
class FullFolder {
public:
    explicit FullFolder(const QMap<QString, QByteArray> &files = {})
    {
        if (!mayMount()) {
            why = "a full filesystem needs root on Linux to mount a small tmpfs";
            return;
        }
        if (!m_dir.isValid()
            || QProcess::execute("mount", {"-t", "tmpfs", "-o", "size=64k", "tmpfs", m_dir.path()}) != 0) {
            why = "could not mount a small tmpfs";
            return;
        }
        m_mounted = true;
        for (auto it = files.begin(); it != files.end(); ++it) {
            QFile file(path(it.key()));
            if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size() || !file.flush()) {
                why = "could not write " + it.key();
                return;
            }
        }
        QFile filler(path(".filler"));
        if (!filler.open(QIODevice::WriteOnly | QIODevice::Unbuffered)) {
            why = "could not fill the tmpfs";
            return;
        }
        const QByteArray block(4096, 'f');
        while (filler.write(block) == block.size()) {
        }
        m_ready = true;
    }

    ~FullFolder()
    {
        if (m_mounted)
            QProcess::execute("umount", {m_dir.path()});
    }

    FullFolder(const FullFolder &) = delete;
    FullFolder &operator=(const FullFolder &) = delete;

    bool ready() const { return m_ready; }
    /// True where the test must not skip: a root user can always mount.
    static bool mustWork() { return mayMount(); }
    QString path(const QString &name) const { return m_dir.filePath(name); }
    /// The folder's file names, the filler left out.
    QStringList names() const { return QDir(m_dir.path()).entryList(QDir::Files | QDir::NoDotAndDotDot); }

    QString why;

private:
    QTemporaryDir m_dir;
    bool m_mounted = false;
    bool m_ready = false;
};

} // namespace velmora::test

/// Fails the test where a full folder must work (as root, as in CI), skips it elsewhere.
#define VELMORA_REQUIRE_FULL_FOLDER(folder)                                                          \
    do {                                                                                              \
        if (!(folder).ready()) {                                                                      \
            if (velmora::test::FullFolder::mustWork())                                                \
                QFAIL(qPrintable((folder).why));                                                      \
            QSKIP(qPrintable((folder).why));                                                          \
        }                                                                                             \
    } while (false)
