// Shows the Setup dialog as it opens after start-up, and locked during a recording, and
// writes a picture of each into the folder given as the only argument.
#include "engine_probe.h"
#include "setup_dialog.h"
#include "setup_dialog_api.h"
#include "test_program.h"
#include "twips.h"

#include <QApplication>
#include <QDir>
#include <QTimer>

#include <cstdio>

using namespace velmora;

namespace {

bool capture(SetupWindows &setup, bool locked, const QString &path)
{
    test::EngineProbe::setSampleCount(setup.program.engine, locked ? 3 : 0);
    bool saved = false;
    // The dialog is modal: take the picture from inside its loop, then leave it as the
    // close control would.
    QTimer::singleShot(300, [&] {
        SetupDialog *dialog = setup.dialog.peek();
        saved = dialog && dialog->grab().save(path);
        if (dialog)
            dialog->close();
    });
    openSetupDialog(setup);
    return saved;
}

} // namespace

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <output folder>\n", argv[0]);
        return 2;
    }
    installFontSubstitutes();
    const QDir out(QString::fromLocal8Bit(argv[1]));

    test::TestProgram t;
    SetupWindows setup(t.program);
    bool ok = capture(setup, false, out.filePath(QStringLiteral("setup-dialog.png")));
    ok = capture(setup, true, out.filePath(QStringLiteral("setup-dialog-locked.png"))) && ok;
    if (!ok)
        std::fprintf(stderr, "could not write the pictures into %s\n", argv[1]);
    return ok ? 0 : 1;
}
