#pragma once

#include "desktop_notifier.h"
#include "fakes.h"
#include "services_qt.h"

#include <QApplication>
#include <QStringList>
#include <QTemporaryDir>

#include <deque>
#include <functional>
#include <vector>

namespace velmora::test {

/// Records each message box instead of showing it.
class FakeMessageBox : public MessageBox {
public:
    struct Shown {
        QString message, title;
    };
    std::vector<Shown> shown;
    std::function<void()> onShow; ///< runs while the "box" is up, e.g. to fire a timer

    void show(QWidget *, const QString &message, const QString &title) override
    {
        shown.push_back({message, title});
        if (onShow)
            onShow();
    }
};

/// Hands out scripted file names and records what it was asked.
class FakeSaveDialog : public FileSaveDialog {
public:
    std::deque<QString> answers; ///< an empty queue answers "" (dismissed)
    std::vector<SaveDialogRequest> requests;

    QString choose(QWidget *, const SaveDialogRequest &request) override
    {
        requests.push_back(request);
        if (answers.empty())
            return {};
        QString answer = answers.front();
        answers.pop_front();
        return answer;
    }
};

class FakeSoundPlayer : public SoundPlayer {
public:
    QStringList played;
    void play(const std::string &path) override { played << QString::fromStdString(path); }
};

/// Records desktop notifications: "show SUMMARY: BODY", "withdraw".
class FakeNotifier : public DesktopNotifier {
public:
    QStringList calls;
    void show(const QString &summary, const QString &body) override { calls << "show " + summary + ": " + body; }
    void withdraw() override { calls << "withdraw"; }
};

/// The top-level windows still alive (class and title) once deferred deletions have run: a
/// window test leaves none behind.
inline QStringList leftoverWindows()
{
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QStringList left;
    for (const QWidget *w : QApplication::topLevelWidgets())
        left << QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(w->metaObject()->className()), w->windowTitle());
    return left;
}

/// Every platform service as a fake, with a temporary program folder that holds everything.
struct FakeServices {
    FakeMessageBox messageBox;
    FakeSaveDialog saveDialog;
    FakeSoundPlayer sound;
    ManualClock clock;
    QTemporaryDir folder;
    Services services{messageBox, saveDialog, sound, clock, besideProgram(folder.path())};
};

} // namespace velmora::test
