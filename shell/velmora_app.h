#pragma once

#include "program.h"
#include "program_windows.h"
#include "shell_view.h"
#include "view_fan_out.h"

#include <memory>

namespace velmora {

class DesktopNotifier;

/// The night watch of a run: the no-measurement alarm, and where its notifications go.
struct WatchSetup {
    NoDataAlarmSettings alarm;           ///< off unless a threshold is given
    DesktopNotifier *notifier = nullptr; ///< none: no desktop notification
};

/// Everything one run of the program is made of: the link, the engine, the Program object
/// and its windows. main() makes one over the real services; tests make one over fakes.
class VelmoraApp {
public:
    /// `tableRows`: the rows of the sample table; fewer than 15000 only in tests.
    VelmoraApp(Services &services, std::unique_ptr<Link> link, WatchSetup watch = {},
               int tableRows = SampleTable::Rows);
    ~VelmoraApp();

    /// Every text that names an axis follows the axes `link` gives (runAxes: RA and Dec where
    /// chosen and given, else the camera's X and Y, with the status line saying why). Before
    /// start(): the windows take their words when they are made.
    void nameAxes(const LinkOptions &link);

    /// Creates the main window and runs its start-up sequence. False when the user gave up
    /// at the start-up prompt; otherwise the main window is on screen.
    bool start();

    Program &program() { return m_program; }
    ProgramWindows &windows() { return m_windows; }
    TrackingEngine &engine() { return m_engine; }
    MainWindow *mainWindow();
    /// A view that receives every effect of the tick after the windows (the live page).
    void addObserver(TrackingView &view) { m_views.add(view); }
    ShellView &view() { return m_view; }

private:
    std::unique_ptr<Link> m_link;
    RecordingFiles m_recordingFiles;
    ShellView m_view;
    ViewFanOut m_views{m_view};
    TrackingEngine m_engine;
    Program m_program;
    ProgramWindows m_windows{m_program};
};

} // namespace velmora
