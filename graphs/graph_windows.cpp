#include "graph_windows.h"

#include "graph_window.h"
#include "scale_dialog.h"

namespace velmora {

GraphWindows::GraphWindows(Program &program, SetupWindows &setup) : program(program), setup(setup)
{
    for (Graph which : {Graph::X, Graph::Y}) {
        graph(which).setFactory([this, which] {
            auto *window = new GraphWindow(*this, which);
            // Where the person left it; this run's own memory (set-up) comes after.
            if (places)
                places->place(*window, which == Graph::X ? QStringLiteral("xGraph") : QStringLiteral("yGraph"));
            window->setUp();
            window->showAlarm(alarmText);
            return window;
        });
        scaleDialog(which).setFactory([this, which] {
            auto *dialog = new ScaleDialog(*this, which);
            dialog->load();
            return dialog;
        });
    }
}

namespace {

void clearAndShowGraphWindow(GraphWindows &windows, Graph graph)
{
    graphWindow(windows, graph)->clearDrawing();
    windows.graph(graph).show();
}

} // namespace

void openGraphsForRecording(GraphWindows &windows)
{
    windows.xGraph.close();
    windows.yGraph.close();
    reapplyRememberedXSize(windows);
    clearAndShowGraphWindow(windows, Graph::X);
    clearAndShowGraphWindow(windows, Graph::Y);
}

void reapplyRememberedXSize(GraphWindows &windows)
{
    const GraphState &graphs = windows.program.graphs;
    if (graphs.x_win.restore || graphs.y_win.restore)
        graphWindow(windows, Graph::X)->applyRememberedSize();
}

void rememberGraphsAfterRecording(GraphWindows &windows)
{
    // Reading a window creates it; only the creation order (X, then Y) can be seen.
    GraphWindow *x = graphWindow(windows, Graph::X);
    GraphWindow *y = graphWindow(windows, Graph::Y);
    x->rememberGeometry();
    y->rememberGeometry();
    windows.program.graphs.x_win.restore = true;
    windows.program.graphs.y_win.restore = true;
}

void drawGraphSegment(GraphWindows &windows, Graph graph, float x1, float y1, float x2, float y2, Rgb colour)
{
    graphWindow(windows, graph)->drawSegment(x1, y1, x2, y2, colour);
}

void drawGraphMinuteTick(GraphWindows &windows, Graph graph, float abscissa)
{
    graphWindow(windows, graph)->drawMinuteTick(abscissa);
}

void showGraphRms(GraphWindows &windows, Graph graph, double rms) { graphWindow(windows, graph)->showRms(rms); }

void showGraphAlarm(GraphWindows &windows, const QString &text)
{
    windows.alarmText = text;
    // A window that does not exist takes it when it is made: none is made for it.
    for (Graph graph : {Graph::X, Graph::Y})
        if (GraphWindow *window = windows.graph(graph).peek())
            window->showAlarm(text);
}

} // namespace velmora
