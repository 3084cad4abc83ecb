#pragma once

#include "program.h"
#include "tracking_view.h"

namespace velmora {

/// Routes the tick's effects to the main window's boxes and to the graph windows.
class ShellView : public TrackingView {
public:
    void attach(Program &program) { m_program = &program; }

    void setText(Box box, const std::string &text) override;
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override;
    void drawMinuteTick(Graph graph, float abscissa) override;
    void showRms(Graph graph, double rms) override;
    void linkStatus(const std::string &problem) override;
    void sampleTableFull() override;

private:
    Program *m_program = nullptr;
};

} // namespace velmora
