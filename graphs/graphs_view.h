#pragma once

#include "graph_windows.h"

namespace velmora {

/// A view of the tick that plots on the graph windows and lets every other effect go:
/// for tests and tools that run the engine without a main window.
class GraphsOnlyView : public TrackingView {
public:
    Program *program = nullptr; ///< set once the Program exists (it needs the engine first)

    void setText(Box, const std::string &) override {}
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override
    {
        drawGraphSegment(*program, graph, x1, y1, x2, y2, colour);
    }
    void drawMinuteTick(Graph graph, float abscissa) override { drawGraphMinuteTick(*program, graph, abscissa); }
    void showRms(Graph graph, double rms) override { showGraphRms(*program, graph, rms); }
    void linkStatus(const std::string &) override {}
    void sampleTableFull() override {}
};

} // namespace velmora
