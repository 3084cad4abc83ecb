#include "command_line.h"
#include "desktop_notifier.h"
#include "guider_preferences.h"
#include "main_window.h"
#include "link_factory.h"
#include "live_page.h"
#include "parent_console.h"
#include "remembered_state.h"
#include "run_report.h"
#include "services_qt.h"
#include "twips.h"
#include "velmora_app.h"
#include "wav_player.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>

#include <cstdio>
#include <memory>

int main(int argc, char *argv[])
{
    velmora::writeToParentConsole();
    // The command line is read before any window system is needed, so --help works anywhere.
    QStringList arguments;
    for (int k = 0; k < argc; ++k)
        arguments << QString::fromLocal8Bit(argv[k]);
    const velmora::CommandLine commandLine = velmora::parseCommandLine(arguments);
    if (!commandLine.error.isEmpty()) {
        std::fprintf(stderr, "velmora: %s\nTry 'velmora --help'.\n", qPrintable(commandLine.error));
        return 2;
    }
    if (commandLine.showHelp) {
        std::fputs(qPrintable(commandLine.helpText), stdout);
        return 0;
    }
    if (commandLine.showVersion) {
        std::printf("velmora %s\n", VELMORA_VERSION);
        return 0;
    }

    if (commandLine.report) {
        // No window and no display: the pictures are drawn offscreen.
        if (commandLine.report->outDir.empty())
            return velmora::runReport(*commandLine.report, stdout, stderr);
        qputenv("QT_QPA_PLATFORM", "offscreen");
        QGuiApplication app(argc, argv);
        return velmora::runReport(*commandLine.report, stdout, stderr);
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName("Velmora");
    QApplication::setApplicationVersion(VELMORA_VERSION);
    // Lets the desktop match the windows to the menu entry (org.velmora.velmora.desktop).
    QGuiApplication::setDesktopFileName("org.velmora.velmora");
    // The main window ends the program itself when it closes.
    QApplication::setQuitOnLastWindowClosed(false);

    velmora::installFontSubstitutes();
    velmora::QtMessageBox messageBox;
    velmora::QtFileSaveDialog saveDialog;
    velmora::WavPlayer sound;
    velmora::QtClock clock;
    velmora::Services services{messageBox, saveDialog, sound, clock, velmora::currentProgramFolders()};

    // Velmora's own preferences (night vision, the chosen guider), beside the settings file.
    QString rememberedProblem;
    const std::unique_ptr<QSettings> remembered =
        velmora::openRememberedState(velmora::programPath(services.folders.settings, "velmora.conf"), rememberedProblem);
    if (!remembered)
        std::fprintf(stderr, "velmora: %s\n", qPrintable(rememberedProblem));
    // The guider chosen in the Guider dialog, unless --link chose one for this run.
    velmora::CommandLine run = commandLine;
    if (remembered) {
        const velmora::RememberedGuider guider = velmora::readRememberedGuider(*remembered);
        if (!guider.problem.isEmpty())
            std::fprintf(stderr, "velmora: %s\n", qPrintable(guider.problem));
        if (guider.present)
            velmora::takeRememberedLink(run, guider.link);
    }

    const std::unique_ptr<velmora::DesktopNotifier> notifier = velmora::makeDesktopNotifier();
    // A link that turns arcseconds into pixels (Ekos) asks the engine for Setup's arcsec/pixel.
    const velmora::TrackingEngine *engine = nullptr;
    run.link.arcsecPerPixel = [&engine] { return engine ? engine->settings().arcsecperpixel.number() : 1.0; };
    velmora::VelmoraApp velmora(services, velmora::makeLink(run.link), {run.noDataAlarm, notifier.get()});
    engine = &velmora.engine();
    velmora.nameAxes(run.link);
    velmora::GuiderSetup &guider = velmora.windows().guider;
    guider.run = run.link;
    guider.runFromCommandLine = run.linkGiven;
    guider.preferences = remembered.get();
    if (remembered) {
        velmora.program().nightVision.rememberIn(remembered.get());
        velmora.windows().places.rememberIn(remembered.get());
    }
    if (commandLine.night)
        velmora.program().nightVision.setOn(true);
    // The live page listens only when asked; failing to listen leaves the program running.
    std::unique_ptr<velmora::LivePage> livePage;
    QString livePageText;
    if (commandLine.serve.enabled) {
        livePage = std::make_unique<velmora::LivePage>(velmora, commandLine.serve);
        livePageText = livePage->start();
        std::fprintf(stderr, "velmora: %s\n", qPrintable(livePageText));
    }
    if (!velmora.start())
        return 0;
    if (velmora::MainWindow *form = velmora.mainWindow()) {
        form->setLivePageText(livePageText);
        if (livePage && livePage->listening())
            livePage->onStatusChanged([form = QPointer<velmora::MainWindow>(form)](const QString &text) {
                if (form)
                    form->setLivePageText(text);
            });
    }
    return QApplication::exec();
}
