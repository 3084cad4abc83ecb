#include "shell_view.h"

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

} // namespace velmora
