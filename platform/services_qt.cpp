#include "services_qt.h"

#include "night_vision.h"

#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QMessageBox>

namespace velmora {

QString programPath(const QString &folder, const QString &fileName)
{
    return folder + QDir::separator() + fileName;
}

void QtMessageBox::show(QWidget *parent, const QString &message, const QString &title)
{
    QMessageBox box(QMessageBox::NoIcon, title, message, QMessageBox::Ok, parent);
    box.setTextFormat(Qt::PlainText); // messages name files and quote the guider
    box.exec();
}

QString QtFileSaveDialog::choose(QWidget *parent, const SaveDialogRequest &request)
{
    NightIconProvider nightIcons; // outlives the dialog that may use it
    QFileDialog dialog(parent, request.title, request.initialFolder, request.filter);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    // The desktop's own dialog would not follow night vision; Qt's draws in its colours.
    if (nightVisionShown()) {
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setIconProvider(&nightIcons);
    }
    dialog.selectFile(request.defaultName);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().constFirst();
}

QtClock::QtClock(std::function<qint64()> nowMs)
    : m_nowMs(std::move(nowMs)),
      m_startOfDayMs(QDateTime::fromMSecsSinceEpoch(m_nowMs()).date().startOfDay().toMSecsSinceEpoch())
{
    m_steady.start();
}

float QtClock::seconds()
{
    return float((m_nowMs() - m_startOfDayMs) / 1000.0);
}

double QtClock::steadySeconds() { return double(m_steady.nsecsElapsed()) / 1e9; }

} // namespace velmora
