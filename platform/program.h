#pragma once

#include "night_vision.h"
#include "recording_files.h"
#include "services_qt.h"
#include "tracking_engine.h"
#include "tracking_state.h"
#include "window_holder.h"

namespace velmora {

class Form1;          // main window
class Form2;          // Setup dialog
class Form3;          // X error graph window
class Form4;          // Y error graph window
class Form5;          // X graph scale dialog
class Form6;          // Y graph scale dialog
class MaxIm_Verify;   // start-up prompt
class Save_form;      // save prompt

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

    TrackingEngine &engine;  ///< live settings, recording, track_data, statistics
    Services &services;
    Link &link;
    GraphState graphs;       ///< graph settings and window memory
    PollingTimer *pollingTimer = nullptr; ///< Timer1, once the main window exists
    RecordingFiles *recordingFiles = nullptr; ///< the journal and the night's files; set by VelmoraApp
    NightVision nightVision; ///< red-only windows; the graphs redraw when it switches

    WindowHolder<Form1> form1;
    WindowHolder<Form2> form2;
    WindowHolder<Form3> form3;
    WindowHolder<Form4> form4;
    WindowHolder<Form5> form5;
    WindowHolder<Form6> form6;
    WindowHolder<MaxIm_Verify> maximVerify;
    WindowHolder<Save_form> saveForm;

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
        action(saveForm);
        action(maximVerify);
        action(form6);
        action(form5);
        action(form4);
        action(form3);
        action(form2);
        action(form1);
    }
};

} // namespace velmora
