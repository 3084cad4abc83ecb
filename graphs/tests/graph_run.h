#pragma once

#include "fakes.h"
#include "graph_window.h"
#include "graph_windows.h"
#include "graphs_view.h"
#include "setup_dialog_api.h"
#include "test_fakes.h"


namespace velmora::test {

/// A Program over fakes whose tick plots on the real graph windows, with the engine and graph
/// steps of Start Recording and End Recording in the order the main window runs them.
struct GraphRun : FakeServices {
    ScriptedLink link;
    GraphsView view;
    TrackingEngine engine{link, clock, sound, view, "ae35.wav", "sorry.wav"};
    Program program{engine, services, link};
    SetupWindows setup{program};
    GraphWindows windows{program, setup};

    GraphRun()
    {
        GraphCanvas::keepOperations(true);
        view.windows = &windows;
        engine.openLink();
        engine.startUpInitialise();
    }

    ~GraphRun()
    {
        windows.destroyAll();
        setup.dialog.destroy();
    }

    GraphWindow &x() { return *windows.xGraph.get(); }
    GraphWindow &y() { return *windows.yGraph.get(); }

    void startRecording()
    {
        engine.startRecording();
        openGraphsForRecording(windows);
    }

    void endRecording()
    {
        reapplyRememberedXSize(windows);
        engine.endRecording();
        rememberGraphsAfterRecording(windows);
    }

    /// One measurement, `seconds` after the last, taken by one tick.
    void measure(double x, double y, float seconds = 2)
    {
        clock.now += seconds;
        link.add(x, y);
        engine.tick();
    }
};

} // namespace velmora::test
