#pragma once

#include "program.h"
#include "setup_dialog_api.h"
#include "tracking_view.h"
#include "window_holder.h"
#include "window_places.h"

namespace velmora {

class GraphWindow;
class ScaleDialog;

/// The X and Y error graph windows and their scale dialogs, each created on first use
/// (hidden, with its set-up), and what the rest of the program asks of them. Each call goes
/// through a window's holder, so a window that does not exist is first created.
struct GraphWindows {
    /// Gives the holders their factories; nothing is created yet.
    GraphWindows(Program &program, SetupWindows &setup);

    Program &program;
    SetupWindows &setup; ///< the scale dialogs' units follow the Setup dialog's pixel scaling
    WindowHolder<GraphWindow> xGraph, yGraph;
    WindowHolder<ScaleDialog> xScaleDialog, yScaleDialog;
    /// The no-measurement alarm's words while it lasts, shown by every graph window (one made
    /// during the alarm too); empty otherwise.
    QString alarmText;
    /// Where the person left the graphs; none: the graphs keep their own places.
    WindowPlaces *places = nullptr;

    WindowHolder<GraphWindow> &graph(Graph which) { return which == Graph::X ? xGraph : yGraph; }
    WindowHolder<ScaleDialog> &scaleDialog(Graph which) { return which == Graph::X ? xScaleDialog : yScaleDialog; }

    /// Closes the scale dialogs, then the graphs (see `WindowHolder::close`).
    void closeAll() { forEach([](auto &window) { window.close(); }); }
    /// Destroys them at once, in the same order, where no window's handler is running.
    void destroyAll() { forEach([](auto &window) { window.destroy(); }); }

private:
    template <class Action>
    void forEach(Action action)
    {
        action(yScaleDialog);
        action(xScaleDialog);
        action(yGraph);
        action(xGraph);
    }
};

/// A recording starts: both graph windows are created afresh (the X window takes its
/// remembered size), cleared and shown, X first.
void openGraphsForRecording(GraphWindows &windows);
/// If either restore flag is 1: the X graph window takes the remembered X width, then height
/// (a full redraw of the samples counted now).
void reapplyRememberedXSize(GraphWindows &windows);
/// A recording has ended: both windows' geometry is remembered (X width, X height, Y width,
/// Y height, X top, X left, Y top, Y left) and applied at their next set-up.
void rememberGraphsAfterRecording(GraphWindows &windows);

/// Tick steps: one curve segment, a minute tick, the caption with the rms error.
void drawGraphSegment(GraphWindows &windows, Graph graph, float x1, float y1, float x2, float y2, Rgb colour);
void drawGraphMinuteTick(GraphWindows &windows, Graph graph, float abscissa);
void showGraphRms(GraphWindows &windows, Graph graph, double rms);
/// The no-measurement alarm in the graph windows that exist (and in those made later while it
/// lasts); empty: it ended.
void showGraphAlarm(GraphWindows &windows, const QString &text);

} // namespace velmora
