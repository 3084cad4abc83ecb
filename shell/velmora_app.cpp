/*
 * Wires one run together: the engine gets the link, clock and sounds, and sends its effects
 * through the fan-out to the shell view, which is attached to the windows. Axis names are set
 * before start(), which builds the main window only once the start-up prompt has succeeded.
 */
#include "velmora_app.h"

#include "main_window.h"
#include "startup_prompt.h"

namespace velmora {

// The link must not be null, since it is dereferenced here. Members are built in declaration
// order, so the windows come last and are attached in the body.
VelmoraApp::VelmoraApp(Services &services, std::unique_ptr<Link> link, WatchSetup watch, int tableRows)
    : m_link(std::move(link)), m_recordingFiles(services.folders.recordings),
      m_engine(*m_link, services.clock, services.sound, m_views,
               programPath(services.folders.data, "ae35.wav").toStdString(),
               programPath(services.folders.data, "sorry.wav").toStdString(), tableRows),
      m_program(m_engine, services, *m_link)
{
    m_view.attach(m_windows);
    m_windows.guider.runName = m_link->describe();
    m_engine.setJournal(m_recordingFiles);
    m_program.recordingFiles = &m_recordingFiles;
    m_view.notifier = watch.notifier;
    m_engine.setNoDataAlarm(watch.alarm, programPath(services.folders.data, "stopped.wav").toStdString());
    m_program.nightVision.installShortcut();
}

VelmoraApp::~VelmoraApp()
{
    // Windows go before the state they work on.
    m_windows.destroyAll();
}

MainWindow *VelmoraApp::mainWindow() { return m_windows.mainWindow.peek(); }

void VelmoraApp::nameAxes(const LinkOptions &link)
{
    // One result supplies both the engine's axes and the note, so the two agree.
    const RunAxes axes = runAxes(link);
    m_engine.setAxes(axes.axes);
    m_windows.guider.axesNote = axes.note;
}

bool VelmoraApp::start()
{
    // The prompt is what the user waits for at start-up: the main window is built after it.
    if (!connectAtStartUp(m_windows))
        return false;
    MainWindow *form = m_windows.mainWindow.get();
    form->load();
    m_windows.places.place(*form, QStringLiteral("main"));
    form->show();
    return true;
}

} // namespace velmora
