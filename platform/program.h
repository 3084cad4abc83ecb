#pragma once

#include "night_vision.h"
#include "recording_files.h"
#include "services_qt.h"
#include "tracking_engine.h"
#include "tracking_state.h"
#include "window_holder.h"

namespace velmora {

class MainWindow;
class SetupDialog;
class GraphWindow;   // the X and the Y error graph
class ScaleDialog;   // the X and the Y graph's scale dialog
class StartupPrompt;
class SavePrompt;

/// The main window's polling timer, as other windows may change its period.
class PollingTimer {
public:
    virtual ~PollingTimer() = default;
    virtual void setPeriodMs(int periodMs) = 0;
};

/// The program-wide state and every window, reached by any window through one object.
/// No globals: the one Program is made by main() (or by a test) and handed to each window.
struct Program {
    Program(TrackingEngine &engine, Services &services, Link &link)
        : engine(engine), services(services), link(link)
    {
    }

    TrackingEngine &engine;  ///< live settings, recording, sampleTable, statistics
    Services &services;
    Link &link;
    GraphState graphs;       ///< graph settings and window memory
    PollingTimer *pollingTimer = nullptr; ///< the main window's, once it exists
    RecordingFiles *recordingFiles = nullptr; ///< the journal and the night's files; set by VelmoraApp
    NightVision nightVision; ///< red-only windows; the graphs redraw when it switches

    WindowHolder<MainWindow> mainWindow;
    WindowHolder<SetupDialog> setupDialog;
    WindowHolder<GraphWindow> xGraph;
    WindowHolder<GraphWindow> yGraph;
    WindowHolder<ScaleDialog> xScaleDialog;
    WindowHolder<ScaleDialog> yScaleDialog;
    WindowHolder<StartupPrompt> startupPrompt;
    WindowHolder<SavePrompt> savePrompt;

    /// Closes every window: prompts, scale dialogs, graphs, Setup, then the main window.
    /// Safe from a window's own handler (each goes when control returns to the event loop).
    void closeAllWindows()
    {
        forEachWindow([](auto &window) { window.close(); });
    }
    /// Destroys every window at once, in the same order: at the end of a run or a test, where
    /// no window's handler is running and the state they work on is about to go.
    void destroyAllWindows()
    {
        forEachWindow([](auto &window) { window.destroy(); });
    }

private:
    template <class Action>
    void forEachWindow(Action action)
    {
        action(savePrompt);
        action(startupPrompt);
        action(yScaleDialog);
        action(xScaleDialog);
        action(yGraph);
        action(xGraph);
        action(setupDialog);
        action(mainWindow);
    }
};

} // namespace velmora
