#include "app_over_fakes.h"
#include "fakes.h"
#include "main_window.h"
#include "setup_dialog.h"
#include "graph_figure.h"
#include "graph_window.h"
#include "startup_prompt.h"
#include "modal_helper.h"
#include "night_palette.h"
#include "pictures.h"
#include "recovery_prompt.h"
#include "remembered_state.h"
#include "save_prompt.h"
#include "scale_dialog.h"
#include "special_files.h"
#include "status_label.h"
#include "test_fakes.h"
#include "velmora_app.h"

#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QSettings>
#include <QStyle>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A whole run of the program over fakes, past the start-up prompt, with a recording of
/// three guiding sequences on both graphs.
struct Run : AppOverFakes {
    // The no-measurement alarm after 30 s, as the program's default.
    Run() { makeApp(WatchSetup{{30, 0, 30}, nullptr}); }

    NightVision &night() { return program().nightVision; }

    void start() { QVERIFY(AppOverFakes::start()); }

    void record()
    {
        form().startRecording();
        for (int k = 0; k < 90; ++k) {
            // Long gaps start the next guiding sequence, so all three colours are drawn.
            clock.now += (k == 30 || k == 60) ? 30 : 2;
            link->add(0.3 * std::sin(k / 5.0), 0.2 * std::cos(k / 7.0));
            form().tick();
        }
        // The recording goes on, its ticks driven by hand: the windows stay as they are.
        form().timer().start(std::chrono::hours(1));
    }

    /// Alerts on, then 45 s without a measurement: the status line turns into the warning.
    void raiseAlarm()
    {
        app->engine().editSettings().abort_enable_mode = 1;
        for (int second = 0; second < 45; ++second) {
            clock.now += 1;
            form().tick();
        }
        QVERIFY(form().statusShowsAlarm());
        QCoreApplication::processEvents(); // the status bar takes the warning's height
    }
};

/// Where a picture has a pixel that is not black or a dim pure red: the first such pixel
/// and how many there are, or an empty text.
QString nonNightPixels(const QImage &picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    int count = 0;
    QString first;
    for (int y = 0; y < image.height(); ++y) {
        for (int x = 0; x < image.width(); ++x) {
            const QRgb pixel = image.pixel(x, y);
            if (isNightColour({qRed(pixel), qGreen(pixel), qBlue(pixel)}))
                continue;
            if (count++ == 0)
                first = QStringLiteral("(%1, %2) is %3").arg(x).arg(y).arg(QColor(pixel).name());
        }
    }
    return count ? QStringLiteral("%1 pixels not night-red, first %2").arg(count).arg(first) : QString();
}

/// A window's own area, drawn as it is now, checked pixel by pixel.
void verifyNight(QWidget *window, const char *name)
{
    QVERIFY2(window, name);
    QCoreApplication::processEvents();
    const QImage picture = window->grab().toImage();
    QVERIFY2(!picture.isNull() && picture.width() > 1, name);
    const QString faults = nonNightPixels(picture);
    if (!faults.isEmpty() && qEnvironmentVariableIsSet("VELMORA_NIGHT_DUMP"))
        picture.save(QDir(qEnvironmentVariable("VELMORA_NIGHT_DUMP")).filePath(QString(name) + ".png"));
    QVERIFY2(faults.isEmpty(), qPrintable(QString(name) + ": " + faults));
}

/// The status line stands out as a warning at night: mostly the warning's red behind its text.
void verifyWarningShows(const QWidget *statusLine)
{
    const QImage line = const_cast<QWidget *>(statusLine)->grab().toImage(); // grabbing changes nothing
    const Rgb warning = NightWindowColours().warning;
    QVERIFY2(pixelsOf(line, qRgb(warning.r, warning.g, warning.b)) > line.width() * line.height() / 2,
             "the status line does not show the warning's red");
}

} // namespace

class NightVisionTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // Nothing here may reach the real home folder's settings.
        QVERIFY(m_config.isValid());
        qputenv("XDG_CONFIG_HOME", m_config.path().toUtf8());
        QApplication::setCursorFlashTime(0); // a text cursor that does not blink between two pictures
        GraphCanvas::keepOperations(true); // the graphs' redraw is compared operation by operation
    }

    void everyWindowIsBlackAndRedOnly()
    {
        Run run;
        run.night().setOn(true);
        run.start();
        run.record();
        ProgramWindows &windows = run.windows();

        verifyNight(&run.form(), "main window");
        run.raiseAlarm();
        verifyNight(&run.form(), "main window with the no-measurement alarm");
        verifyWarningShows(run.form().linkStatusLine());
        verifyNight(windows.graphs.xGraph.get(), "X error graph");
        verifyNight(windows.graphs.yGraph.get(), "Y error graph");
        windows.setup.dialog.show();
        verifyNight(windows.setup.dialog.get(), "Setup");
        windows.setup.dialog.hide();
        windows.graphs.xScaleDialog.show();
        verifyNight(windows.graphs.xScaleDialog.get(), "X scale dialog");
        windows.graphs.yScaleDialog.show();
        verifyNight(windows.graphs.yScaleDialog.get(), "Y scale dialog");

        StartupPrompt prompt;
        prompt.show();
        verifyNight(&prompt, "start-up prompt");
        SavePrompt save(windows);
        save.show();
        verifyNight(&save, "save prompt");
        // The offer of a recording that was never saved, as the next start makes it.
        RecoveryPrompt recovery(windows.program, LeftJournal{{}, {2025, 1, 15, 22, 14, 5}, {"", 3, 0, false}, nullptr, {}});
        recovery.show();
        verifyNight(&recovery, "recovery prompt");

        QtMessageBox messageBox;
        whenModal<QMessageBox>([](QMessageBox *box) {
            verifyNight(box, "message box");
            box->close();
        });
        messageBox.show(&run.form(), "The settings file could not be read.", "Settings File");

        // Qt's own file dialog, over a folder with a file and a subfolder in it.
        QTemporaryDir folder;
        QDir(folder.path()).mkdir("night1");
        QFile file(folder.filePath("guiding.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        QtFileSaveDialog saveDialog;
        bool dialogSeen = false;
        whenModal<QFileDialog>([&dialogSeen](QFileDialog *dialog) {
            dialogSeen = true;
            QVERIFY(dialog->testOption(QFileDialog::DontUseNativeDialog));
            QTest::qWait(300); // the folder's contents are read on a thread of their own
            verifyNight(dialog, "file dialog");
            dialog->reject();
        });
        saveDialog.choose(&run.form(), {"Save Tracking Data", "guiding.txt", "Text files (*.txt)", folder.path()});
        QVERIFY(dialogSeen);
    }

    void switchingRedrawsTheGraphsFromTheSamplesAtOnce()
    {
        Run run;
        run.start();
        run.record();
        GraphWindow &x = *run.windows().graphs.xGraph.get();
        QVERIFY(pixelsOf(x.canvas().image(), qRgb(0, 255, 0)) > 0); // the third sequence, by day

        run.night().setOn(true);
        verifyNight(&x, "X error graph after switching");
        verifyNight(run.windows().graphs.yGraph.get(), "Y error graph after switching");
        // Redrawn from the samples: the grid, the labels and the curve as a fresh redraw
        // draws them, each sequence in its own red, the third dashed.
        RecordingSurface fresh;
        fresh.setScale(x.canvas().scale());
        drawGraphFrame(fresh, run.program().graphs.x.width);
        drawStoredRows(fresh, run.app->engine().sampleTable(), Graph::X, run.program().graphs.x.start,
                       run.app->engine().sampleCount());
        QCOMPARE(x.canvas().ops(), fresh.ops);
        const QImage night = x.canvas().image();
        QVERIFY(pixelsOf(night, qRgb(0, 0, 0)) > night.width() * night.height() / 2); // the background
        for (const int red : {NightBrightest, 104, 48})
            QVERIFY2(pixelsOf(night, qRgb(red, 0, 0)) > 0, qPrintable(QString::number(red)));

        // Back to day: the same drawing in the day's colours again.
        run.night().setOn(false);
        QCOMPARE(x.canvas().ops(), fresh.ops);
        const QImage day = x.canvas().image();
        QVERIFY(pixelsOf(day, qRgb(0, 255, 0)) > 0);
        x.redrawAll(); // the redraw a change of size makes, by day
        QCOMPARE(x.canvas().image(), day);
    }

    void switchingKeepsTheGraphsOfAnEndedRecording_data()
    {
        QTest::addColumn<bool>("saved");
        QTest::newRow("not saved") << false;
        QTest::newRow("saved") << true;
    }

    void switchingKeepsTheGraphsOfAnEndedRecording()
    {
        QFETCH(bool, saved);
        Run run;
        run.start();
        run.record();
        run.saveDialog.answers = {run.folder.filePath("night")};
        whenModal<SavePrompt>([saved](SavePrompt *prompt) { (saved ? prompt->yesButton() : prompt->noButton())->click(); });
        run.form().endRecording();
        QCOMPARE(run.app->engine().sampleCount(), 0);
        QCoreApplication::processEvents();

        for (GraphWindow *graph : {static_cast<GraphWindow *>(run.windows().graphs.xGraph.get()),
                                   static_cast<GraphWindow *>(run.windows().graphs.yGraph.get())}) {
            const QString caption = graph->windowTitle();
            QVERIFY2(caption.contains("rms"), qPrintable(caption));
            // The curve of the 90 samples, as a redraw of them draws it.
            RecordingSurface shown;
            shown.setScale(graph->canvas().scale());
            const GraphScale &scale = graph->graph() == Graph::X ? run.program().graphs.x : run.program().graphs.y;
            drawGraphFrame(shown, scale.width);
            drawStoredRows(shown, run.app->engine().sampleTable(), graph->graph(), scale.start, 90);

            for (bool night : {true, false}) {
                run.night().setOn(night);
                QCoreApplication::processEvents();
                QCOMPARE(graph->canvas().ops(), shown.ops);
                QCOMPARE(graph->windowTitle(), caption);
            }
        }
    }

    void dayLooksTheSameAfterANight()
    {
        Run run;
        run.start();
        run.record();
        run.windows().setup.dialog.show();
        // (The graphs are redrawn from the samples; switchingRedrawsTheGraphsFromTheSamplesAtOnce.)
        QWidget *windows[] = {&run.form(), run.windows().setup.dialog.get(), run.windows().graphs.xScaleDialog.get()};
        std::vector<QImage> before;
        for (QWidget *w : windows)
            before.push_back(w->grab().toImage());
        const QString style = QApplication::style()->name();

        run.night().setOn(true);
        StartupPrompt madeAtNight; // its warning's own red comes back by day as well
        madeAtNight.show();
        QCoreApplication::processEvents();
        run.night().setOn(false);
        QCOMPARE(QApplication::style()->name(), style);
        StartupPrompt madeByDay;
        madeByDay.show();
        QCoreApplication::processEvents();
        QCOMPARE(madeAtNight.label()->palette().color(QPalette::WindowText), QColor(255, 0, 0));
        // Each as the active window: a style may draw the focused button's frame only there.
        const auto activeLook = [](QWidget &window) {
            QApplication::setActiveWindow(&window);
            QCoreApplication::processEvents();
            return window.grab().toImage();
        };
        QVERIFY(activeLook(madeAtNight) == activeLook(madeByDay));
        QVERIFY(qApp->styleSheet().isEmpty());
        for (size_t k = 0; k < std::size(windows); ++k) {
            const QImage after = windows[k]->grab().toImage();
            if (after != before[k] && qEnvironmentVariableIsSet("VELMORA_NIGHT_DUMP")) {
                const QDir dump(qEnvironmentVariable("VELMORA_NIGHT_DUMP"));
                before[k].save(dump.filePath(QStringLiteral("day-before-%1.png").arg(k)));
                after.save(dump.filePath(QStringLiteral("day-after-%1.png").arg(k)));
            }
            QVERIFY2(after == before[k], qPrintable(windows[k]->windowTitle()));
        }
    }

    void theAlarmOnTheStatusLineFollowsNightVision()
    {
        Run run;
        run.start();
        run.record();
        run.raiseAlarm();
        const QImage day = run.form().grab().toImage();

        run.night().setOn(true);
        verifyNight(&run.form(), "main window, the alarm showing when night vision came on");
        verifyWarningShows(run.form().linkStatusLine());
        run.night().setOn(false);
        const QImage after = run.form().grab().toImage();
        if (after != day && qEnvironmentVariableIsSet("VELMORA_NIGHT_DUMP")) {
            const QDir dump(qEnvironmentVariable("VELMORA_NIGHT_DUMP"));
            day.save(dump.filePath("alarm-day-before.png"));
            after.save(dump.filePath("alarm-day-after.png"));
        }
        QVERIFY(after == day); // the day's white on red again
    }

    void controlNTogglesFromAnyWindowModalOnesIncluded()
    {
        Run run;
        run.start();
        run.record();
        QSignalSpy switched(&run.night(), &NightVision::switched);

        QTest::keyClick(&run.form(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(run.night().isOn());
        QTest::keyClick(run.windows().graphs.yGraph.get(), Qt::Key_N, Qt::ControlModifier);
        QVERIFY(!run.night().isOn());
        QTest::keyClick(run.windows().graphs.xGraph.get(), Qt::Key_N); // N alone types, toggles nothing
        QVERIFY(!run.night().isOn());

        // In a message box, which blocks every other window: the box turns red at once.
        bool boxWasRed = false;
        whenModal<QMessageBox>([&boxWasRed, &run](QMessageBox *box) {
            QTest::keyClick(box, Qt::Key_N, Qt::ControlModifier);
            boxWasRed = run.night().isOn();
            verifyNight(box, "message box after Ctrl+N");
            box->close();
        });
        QtMessageBox().show(&run.form(), "Night", "Night");
        QVERIFY(boxWasRed);
        QCOMPARE(switched.count(), 3);
    }

    void theLastStateIsRememberedForTheNextStart()
    {
        const QString file = QDir(m_config.path()).filePath("remembered.conf");
        {
            QSettings store(file, QSettings::IniFormat);
            NightVision night;
            night.rememberIn(&store);
            QVERIFY(!night.isOn()); // nothing remembered yet: day
            QVERIFY(!QFile::exists(file)); // taking the state writes nothing
            night.setOn(true);
        }
        {
            QSettings store(file, QSettings::IniFormat);
            NightVision night;
            night.rememberIn(&store);
            QVERIFY(night.isOn());
            night.toggle();
        }
        QSettings store(file, QSettings::IniFormat);
        NightVision night;
        night.rememberIn(&store);
        QVERIFY(!night.isOn());
    }

    void aRememberedStateThatIsNotOursIsNeitherReadNorWritten()
    {
        // A pipe would keep the start waiting, a device or a huge file would be read whole,
        // and writing would replace whatever a link there points to.
        if (!UnixSpecialFiles)
            QSKIP(NoUnixSpecialFiles);
        QTemporaryDir dir;
        const QString pipe = dir.filePath("pipe.conf"), device = dir.filePath("device.conf"),
                      huge = dir.filePath("huge.conf"), folder = dir.filePath("folder.conf");
        QVERIFY(makePipe(pipe));
        QVERIFY(QFile::link(EndlessDevice, device));
        QVERIFY(QDir(dir.path()).mkdir("folder.conf"));
        QFile big(huge);
        QVERIFY(big.open(QIODevice::WriteOnly));
        QVERIFY(big.write(QByteArray(100 * 1024, '#')) == 100 * 1024);
        big.close();
        const QString special = "it is not a regular file (a device, a pipe or a socket)";
        const QList<std::pair<QString, QString>> refused{{pipe, special},
                                                        {device, special},
                                                        {huge, "it is too large to be this program's file"},
                                                        {folder, "it is a folder, not a file"}};
        const PipeWatch watch(pipe, std::chrono::seconds(3));
        for (const auto &[path, cause] : refused) {
            QString problem;
            QVERIFY(!openRememberedState(path, problem));
            QCOMPARE(problem, QDir::toNativeSeparators(path) + " is not used, so night vision and the chosen guider are not remembered: "
                                  + cause + ".");
        }
        QVERIFY(!watch.releasedAReader());
        QVERIFY(QFileInfo(pipe).exists() && !QFileInfo(pipe).isFile());
        QCOMPARE(QFileInfo(device).symLinkTarget(), EndlessDevice);

        // Absent, then as this program wrote it, it is used.
        const QString ours = dir.filePath("velmora.conf");
        for (bool wasOn : {false, true}) {
            QString problem = "stale";
            const std::unique_ptr<QSettings> store = openRememberedState(ours, problem);
            QVERIFY(store);
            QVERIFY(problem.isEmpty());
            NightVision night;
            night.rememberIn(store.get());
            QCOMPARE(night.isOn(), wasOn);
            night.setOn(true);
        }
    }

private:
    QTemporaryDir m_config;
};

QTEST_MAIN(NightVisionTest)
#include "night_vision_test.moc"
