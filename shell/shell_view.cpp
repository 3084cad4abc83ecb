#include "shell_view.h"

#include "desktop_notifier.h"
#include "main_window.h"
#include "numbers.h"

#include <QApplication>
#include <QLineEdit>

#include <cmath>

namespace velmora {

void ShellView::attach(ProgramWindows &windows)
{
    m_windows = &windows;
    m_graphs.windows = &windows.graphs;
}

void ShellView::setText(Box box, const std::string &text)
{
    MainWindow *form = m_windows->mainWindow.peek();
    if (!form)
        return;
    if (m_textsOf != form) { // a new main window starts with empty boxes
        m_texts = {};
        m_textsOf = form;
    }
    std::string &last = m_texts[std::size_t(box)];
    QLineEdit *readout = form->box(box);
    // What a person typed stays until the next value, even one equal to the last.
    if (text == last && !readout->isModified())
        return;
    last = text;
    readout->setText(QString::fromStdString(text));
}

void ShellView::showRms(Graph graph, double rms)
{
    m_graphs.showRms(graph, rms);
    if (graph == Graph::X) {
        m_xRms = rms;
        return;
    }
    // Both axes' rms together, the figure guiding programs quote.
    if (MainWindow *form = m_windows->mainWindow.peek())
        form->setTotalRms(patternFormat(std::hypot(m_xRms, rms), "#.####"));
}

void ShellView::linkStatus(const std::string &problem)
{
    if (MainWindow *form = m_windows->mainWindow.peek())
        form->setLinkProblem(QString::fromStdString(problem));
}

void ShellView::sampleTableFull()
{
    if (MainWindow *form = m_windows->mainWindow.peek())
        form->recordingFull();
}

void ShellView::noDataAlarm(AlarmChange change, const std::string &text)
{
    if (MainWindow *form = m_windows->mainWindow.peek())
        form->noDataAlarmChanged();
    // The taskbar entry of every window asks for attention, at the raise and at each repeat.
    if (change == AlarmChange::Raised || change == AlarmChange::Repeated)
        for (QWidget *window : QApplication::topLevelWidgets())
            if (window->isVisible())
                askForAttention(window);
    if (!notifier)
        return;
    const QString body = QString::fromStdString(text);
    switch (change) {
    case AlarmChange::Raised:
    case AlarmChange::Repeated:
        notifier->show("Guiding has stopped", body);
        break;
    case AlarmChange::Ended:
        notifier->show("Guiding is back", body);
        break;
    case AlarmChange::Cleared:
        notifier->withdraw();
        break;
    case AlarmChange::None:
        break;
    }
}

} // namespace velmora
