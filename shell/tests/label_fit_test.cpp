// Every label's text within the part of its box that shows, in every window, with the
// program's fonts; ctest runs it again on a screen scaled to 125 %.

#include "app_over_fakes.h"
#include "setup_dialog.h"
#include "graph_window.h"
#include "guider_dialog.h"
#include "label_fit.h"
#include "live_page_notes.h"
#include "modal_helper.h"
#include "recovery_prompt.h"
#include "save_prompt.h"
#include "scale_dialog.h"
#include "status_label.h"
#include "twips.h"

#include <QtTest>

using namespace velmora;
using namespace velmora::test;

class LabelFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); } // the fonts the program shows

    void everyLabelOfEveryWindowShowsItsWholeText()
    {
        AppOverFakes run;
        run.makeApp();
        QStringList seen, clipped;
        const auto walk = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                // The X and Y graphs (and their dialogs) are one class each, told apart by name.
                seen << window->metaObject()->className() + QStringLiteral(" ") + window->objectName();
                clipped << clippedLabels(window);
            }
        };
        // A journal a killed run left, so the recovery offer comes up too.
        QFile journal(run.folder.filePath("journal-2026-12-15-201500.txt"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(" .125 -.5  1 \r\n");
        journal.close();
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            walk();
            prompt->continueButton()->click();
            whenModal<RecoveryPrompt>([&](RecoveryPrompt *recovery) {
                walk();
                recovery->discardButton()->click();
            });
        });
        QVERIFY(run.app->start());
        ProgramWindows &windows = run.app->windows();
        run.form().startRecording();
        run.clock.now += 2;
        run.link->add(0.1, 0.1);
        run.form().tick();
        windows.graphs.xGraph.get()->openScaleDialog();
        windows.graphs.yGraph.get()->openScaleDialog();
        walk(); // the main window, both graphs, both scale dialogs
        // The live page's longest notes, each on as many lines as it needs.
        for (const auto &[name, note] : longLivePageNotes()) {
            run.form().setLivePageText(note);
            for (int wait = 0; wait < 50 && !clippedLabels(&run.form()).isEmpty(); ++wait)
                QTest::qWait(10); // the window grows by the lines within a few passes of the event loop
            walk();
            QVERIFY2(run.form().livePageLine()->fitsWhole(), name);
        }
        windows.graphs.xScaleDialog.close();
        windows.graphs.yScaleDialog.close();
        whenModal<SetupDialog>([&](SetupDialog *setup) {
            walk();
            setup->findChild<QPushButton *>("Cancel_data")->click();
        });
        run.form().openSetup();
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            walk();
            prompt->noButton()->click();
        });
        run.form().endRecording();
        whenModal<GuiderDialog>([&](GuiderDialog *guider) {
            walk();
            guider->reject();
        });
        run.form().openGuider();

        seen.removeDuplicates();
        QCOMPARE(seen.size(), 10);
        QVERIFY2(clipped.isEmpty(), qPrintable("\n" + clipped.join("\n")));
    }
};

QTEST_MAIN(LabelFitTest)
#include "label_fit_test.moc"
