#include "command_line.h"
#include "link_factory.h"
#include "services_qt.h"
#include "twips.h"
#include "velmora_app.h"

#include <QApplication>
#include <QSettings>

#include <cstdio>

int main(int argc, char *argv[])
{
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
    velmora::QtSoundPlayer sound;
    velmora::QtClock clock;
    velmora::Services services{messageBox, saveDialog, sound, clock, velmora::currentProgramFolders()};

    velmora::VelmoraApp velmora(services, velmora::makeLink(commandLine.link));
    // Night vision as it was left, beside the settings file; --night switches it on.
    QSettings remembered(velmora::programPath(services.folders.settings, "velmora.conf"), QSettings::IniFormat);
    velmora.program().nightVision.rememberIn(&remembered);
    if (commandLine.night)
        velmora.program().nightVision.setOn(true);
    if (!velmora.start())
        return 0;
    return QApplication::exec();
}
