#pragma once

#include "graph_windows.h"
#include "guider_preferences.h"
#include "program.h"
#include "setup_dialog_api.h"
#include "window_holder.h"

namespace velmora {

class GuiderDialog;
class MainWindow;
class SavePrompt;
class StartupPrompt;

/// Every window of a run, each created on first use: the main window and the prompts held
/// here, the Setup dialog and the graph windows by their own layers.
struct ProgramWindows {
    /// Gives the holders their factories; nothing is created yet.
    explicit ProgramWindows(Program &program);

    Program &program;
    SetupWindows setup;
    GraphWindows graphs;
    WindowHolder<MainWindow> mainWindow;
    WindowHolder<StartupPrompt> startupPrompt;
    WindowHolder<SavePrompt> savePrompt;
    WindowHolder<GuiderDialog> guiderDialog;
    /// The guider this run reads and where the Guider dialog keeps a new choice.
    GuiderSetup guider;
    /// Where the person left the main window and the graphs.
    WindowPlaces places;

    /// Closes every window: prompts, the Guider dialog, scale dialogs, graphs, Setup, then the main window.
    /// Safe from a window's own handler (each goes when control returns to the event loop).
    void closeAll() { forEach([](auto &window) { window.close(); }, [](GraphWindows &g) { g.closeAll(); }); }
    /// Destroys every window at once, in the same order: at the end of a run or a test, where
    /// no window's handler is running and the state they work on is about to go.
    void destroyAll() { forEach([](auto &window) { window.destroy(); }, [](GraphWindows &g) { g.destroyAll(); }); }

private:
    template <class Action, class GraphsAction>
    void forEach(Action action, GraphsAction graphsAction)
    {
        action(savePrompt);
        action(startupPrompt);
        action(guiderDialog);
        graphsAction(graphs);
        action(setup.dialog);
        action(mainWindow);
    }
};

} // namespace velmora
