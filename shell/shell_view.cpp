#include "shell_view.h"

#include "form1.h"

#include <QLineEdit>

namespace velmora {

void ShellView::setText(Box box, const std::string &text)
{
    if (Form1 *form = program->form1.peek())
        form->box(box)->setText(QString::fromStdString(text));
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
