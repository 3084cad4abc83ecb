#pragma once

#include "graphs_view.h"
#include "program_windows.h"

#include <QApplication>
#include <QPointer>

#include <array>
#include <functional>
#include <string>

namespace velmora {

class DesktopNotifier;
class MainWindow;

/// Routes the tick's effects to the main window's boxes and, through the graphs' own view,
/// to the graph windows.
class ShellView : public TrackingView {
public:
    /// Where the effects go; called once the windows exist (they need the engine, and so this
    /// view, first).
    void attach(ProgramWindows &windows);

    void setText(Box box, const std::string &text) override;
    void drawSegment(Graph graph, float x1, float y1, float x2, float y2, Rgb colour) override
    {
        m_graphs.drawSegment(graph, x1, y1, x2, y2, colour);
    }
    void drawMinuteTick(Graph graph, float abscissa) override { m_graphs.drawMinuteTick(graph, abscissa); }
    /// The graph's caption; with Y's (the second), the main window's total rms.
    void showRms(Graph graph, double rms) override;
    void linkStatus(const std::string &problem) override;
    void sampleTableFull() override;
    /// To the status line, and to the desktop as a notification.
    void noDataAlarm(AlarmChange change, const std::string &text) override;

    DesktopNotifier *notifier = nullptr;
    /// How a window asks the desktop for attention (its taskbar entry flashes); tests watch it.
    std::function<void(QWidget *)> askForAttention = [](QWidget *window) { QApplication::alert(window); };

private:
    ProgramWindows *m_windows = nullptr;
    GraphsView m_graphs;
    // The engine's last text for each box of this main window: most boxes keep theirs from
    // one tick to the next, and an equal text needs no conversion and no widget call.
    QPointer<MainWindow> m_textsOf;
    std::array<std::string, BoxCount> m_texts;
    double m_xRms = 0;
};

} // namespace velmora
