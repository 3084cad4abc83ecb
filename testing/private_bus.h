#pragma once

#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QString>
#include <QTemporaryDir>
#include <QThread>

namespace velmora::test {

/// A private dbus-daemon for one test program; with `asSessionBus` its address becomes this
/// process's session bus (make it before anything asks for the session bus). `whyNot` says why
/// there is none.
class PrivateBus {
public:
    explicit PrivateBus(bool asSessionBus = true)
    {
        const QString daemon = QStandardPaths::findExecutable("dbus-daemon");
        if (daemon.isEmpty()) {
            whyNot = "dbus-daemon is not installed";
            return;
        }
        const QString socket = m_dir.filePath("bus");
        m_daemon.start(daemon, {"--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket});
        if (!m_daemon.waitForStarted(5000)) {
            whyNot = "dbus-daemon did not start: " + m_daemon.errorString();
            return;
        }
        for (int waited = 0; waited < 100 && !QFile::exists(socket); ++waited)
            QThread::msleep(50);
        address = "unix:path=" + socket;
        if (asSessionBus)
            qputenv("DBUS_SESSION_BUS_ADDRESS", address.toLocal8Bit());
    }
    ~PrivateBus()
    {
        m_daemon.terminate();
        if (!m_daemon.waitForFinished(3000))
            m_daemon.kill();
    }
    PrivateBus(const PrivateBus &) = delete;
    PrivateBus &operator=(const PrivateBus &) = delete;

    QString address;
    QString whyNot;

private:
    QTemporaryDir m_dir;
    QProcess m_daemon;
};

} // namespace velmora::test
