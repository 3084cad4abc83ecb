#include "graph_windows.h"

#include "graph_window.h"
#include "scale_dialog.h"

namespace velmora {

namespace {

/// A window made hidden, with its load step run.
template <class Window>
QWidget *loaded(Program &program)
{
    auto *window = new Window(program);
    window->Form_Load();
    return window;
}

} // namespace

void installGraphWindows(Program &program)
{
    program.form3.setFactory([&program] { return loaded<Form3>(program); });
    program.form4.setFactory([&program] { return loaded<Form4>(program); });
    program.form5.setFactory([&program] { return loaded<Form5>(program); });
    program.form6.setFactory([&program] { return loaded<Form6>(program); });
}

namespace {

void clearAndShowGraphWindow(Program &program, Graph graph)
{
    graphWindow(program, graph)->clearDrawing();
    if (graph == Graph::X)
        program.form3.show();
    else
        program.form4.show();
}

} // namespace

void openGraphsForRecording(Program &program)
{
    program.form3.close();
    program.form4.close();
    reapplyRememberedXSize(program);
    clearAndShowGraphWindow(program, Graph::X);
    clearAndShowGraphWindow(program, Graph::Y);
}

void reapplyRememberedXSize(Program &program)
{
    if (program.graphs.x_win.restore || program.graphs.y_win.restore)
        graphWindow(program, Graph::X)->applyRememberedSize();
}

void rememberGraphsAfterRecording(Program &program)
{
    // Reading a window creates it; only the creation order (X, then Y) can be seen.
    GraphWindow *x = graphWindow(program, Graph::X);
    GraphWindow *y = graphWindow(program, Graph::Y);
    x->rememberGeometry();
    y->rememberGeometry();
    program.graphs.x_win.restore = true;
    program.graphs.y_win.restore = true;
}

void drawGraphSegment(Program &program, Graph graph, float x1, float y1, float x2, float y2, Rgb colour)
{
    graphWindow(program, graph)->drawSegment(x1, y1, x2, y2, colour);
}

void drawGraphMinuteTick(Program &program, Graph graph, float abscissa)
{
    graphWindow(program, graph)->drawMinuteTick(abscissa);
}

void showGraphRms(Program &program, Graph graph, double rms) { graphWindow(program, graph)->showRms(rms); }

} // namespace velmora
