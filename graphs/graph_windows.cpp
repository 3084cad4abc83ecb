#include "graph_windows.h"

#include "graph_window.h"
#include "scale_dialog.h"

namespace velmora {

namespace {

/// A graph window made hidden, with its set-up run.
QWidget *setUpGraph(Program &program, Graph graph)
{
    auto *window = new GraphWindow(program, graph);
    window->setUp();
    return window;
}

/// A scale dialog made hidden, with its load step run.
QWidget *loadedScaleDialog(Program &program, Graph graph)
{
    auto *dialog = new ScaleDialog(program, graph);
    dialog->load();
    return dialog;
}

} // namespace

void installGraphWindows(Program &program)
{
    program.xGraph.setFactory([&program] { return setUpGraph(program, Graph::X); });
    program.yGraph.setFactory([&program] { return setUpGraph(program, Graph::Y); });
    program.xScaleDialog.setFactory([&program] { return loadedScaleDialog(program, Graph::X); });
    program.yScaleDialog.setFactory([&program] { return loadedScaleDialog(program, Graph::Y); });
}

namespace {

void clearAndShowGraphWindow(Program &program, Graph graph)
{
    graphWindow(program, graph)->clearDrawing();
    if (graph == Graph::X)
        program.xGraph.show();
    else
        program.yGraph.show();
}

} // namespace

void openGraphsForRecording(Program &program)
{
    program.xGraph.close();
    program.yGraph.close();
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
