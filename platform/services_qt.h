#pragma once

#include "program_folders.h"
#include "services.h"

#include <QDateTime>
#include <QElapsedTimer>
#include <QString>

#include <functional>

class QWidget;

namespace velmora {

/// Modal message box: a message, an OK button, a title, no icon.
class MessageBox {
public:
    virtual ~MessageBox() = default;
    virtual void show(QWidget *parent, const QString &message, const QString &title) = 0;
};

/// What the file-save dialog is given.
struct SaveDialogRequest {
    QString title;
    QString defaultName;
    QString filter;
    QString initialFolder;
};

/// Modal file-save dialog; gives back the chosen path, or an empty text when dismissed.
class FileSaveDialog {
public:
    virtual ~FileSaveDialog() = default;
    virtual QString choose(QWidget *parent, const SaveDialogRequest &request) = 0;
};

/// The platform services the windows use, in one place so tests can swap them.
struct Services {
    MessageBox &messageBox;
    FileSaveDialog &saveDialog;
    SoundPlayer &sound;
    Clock &clock;
    ProgramFolders folders; ///< where the sounds, the settings file and saved data lie
};

/// `folder` followed by a file name, joined with the platform's path separator (the
/// program's literals such as "\config.txt" are Windows paths).
QString programPath(const QString &folder, const QString &fileName);

class QtMessageBox : public MessageBox {
public:
    void show(QWidget *parent, const QString &message, const QString &title) override;
};

class QtFileSaveDialog : public FileSaveDialog {
public:
    QString choose(QWidget *parent, const SaveDialogRequest &request) override;
};

/// Seconds since midnight of the day the program started, counting on past midnight; and a
/// steady clock that a change of the system time leaves alone.
class QtClock : public Clock {
public:
    /// `nowMs` gives the current time in milliseconds since the epoch; tests pass their own.
    /// Only the start needs the time zone: the ticks subtract, without looking it up (glibc
    /// reads the zone file's status at every local-time conversion).
    explicit QtClock(std::function<qint64()> nowMs = &QDateTime::currentMSecsSinceEpoch);
    float seconds() override;
    double steadySeconds() override;

private:
    std::function<qint64()> m_nowMs;
    qint64 m_startOfDayMs; ///< local midnight of the day the program started, since the epoch
    QElapsedTimer m_steady;
};

} // namespace velmora
