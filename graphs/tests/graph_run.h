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
    GraphsOnlyView view;
    TrackingEngine engine{link, clock, sound, view, "ae35.wav", "sorry.wav"};
    Program program{engine, services, link};

    GraphRun()
    {
        GraphCanvas::keepOperations(true);
        view.program = &program;
        engine.openLink();
        engine.startUpInitialise();
        installSetupDialog(program);
        installGraphWindows(program);
    }

    ~GraphRun()
    {
        program.destroyAllWindows();
    }

    GraphWindow &x() { return *program.xGraph.get(); }
    GraphWindow &y() { return *program.yGraph.get(); }

    void startRecording()
    {
        engine.startRecording();
        openGraphsForRecording(program);
    }

    void endRecording()
    {
        reapplyRememberedXSize(program);
        engine.endRecording();
        rememberGraphsAfterRecording(program);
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
