#include "shell_view.h"

#include "desktop_notifier.h"
#include "form1.h"

#include <QLineEdit>

namespace velmora {

void ShellView::setText(Box box, const std::string &text)
{
    Form1 *form = program->form1.peek();
    if (!form)
        return;
    // Most readouts keep their text from one tick to the next; setting it anew costs a
    // relayout of the box.
    QLineEdit *edit = form->box(box);
    const QString next = QString::fromStdString(text);
    if (edit->text() != next)
        edit->setText(next);
}

void ShellView::linkStatus(const std::string &problem)
{
    if (Form1 *form = program->form1.peek())
        form->setLinkProblem(QString::fromStdString(problem));
}

void ShellView::sampleTableFull()
{
    if (Form1 *form = program->form1.peek())
        form->recordingFull();
}

void ShellView::noDataAlarm(AlarmChange change, const std::string &text)
{
    if (Form1 *form = program->form1.peek())
        form->noDataAlarmChanged();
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
