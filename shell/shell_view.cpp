#include "shell_view.h"

#include "form1.h"
#include "graph_windows.h"

#include <QLineEdit>

namespace velmora {

void ShellView::setText(Box box, const std::string &text)
{
    if (Form1 *form = m_program->form1.peek())
        form->box(box)->setText(QString::fromStdString(text));
}

void ShellView::drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour)
{
    drawGraphSegment(*m_program, graph, x1, y1, x2, y2, colour);
}

void ShellView::drawMinuteTick(Graph graph, float abscissa) { drawGraphMinuteTick(*m_program, graph, abscissa); }

void ShellView::showRms(Graph graph, double rms) { showGraphRms(*m_program, graph, rms); }

void ShellView::linkStatus(const std::string &problem)
{
    if (Form1 *form = m_program->form1.peek())
        form->setLinkProblem(QString::fromStdString(problem));
}

void ShellView::sampleTableFull()
{
    if (Form1 *form = m_program->form1.peek())
        form->recordingFull();
}

} // namespace velmora
