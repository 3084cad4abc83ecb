#pragma once

#include "graph_windows.h"

namespace velmora {

/// The graph windows' part of the tick's view: each segment, minute tick and rms caption goes
/// to its graph window, and every other effect is left alone. The shell's view holds one and
/// hands it the graphs' effects; a run without a main window (the graph tests and tools) uses
/// it alone.
class GraphsView : public TrackingView {
public:
    /// Where the effects go; set once the windows exist (they need the engine, and so this
    /// view, first).
    GraphWindows *windows = nullptr;

    void setText(Box, const std::string &) override {}
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override
    {
        drawGraphSegment(*windows, graph, x1, y1, x2, y2, colour);
    }
    void drawMinuteTick(Graph graph, float abscissa) override { drawGraphMinuteTick(*windows, graph, abscissa); }
    void showRms(Graph graph, double rms) override { showGraphRms(*windows, graph, rms); }
    void linkStatus(const std::string &) override {}
    void sampleTableFull() override {}
};

} // namespace velmora
