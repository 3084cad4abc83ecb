// What a person at the telescope sees: the total rms, the windows where they were left, the
// no-measurement alarm from across the room, PHD2's own pixel scale, and RA and Dec.
#include "app_over_fakes.h"
#include "file_contents.h"
#include "graph_window.h"
#include "link_factory.h"
#include "live_page.h"
#include "live_page_notes.h"
#include "numbers.h"
#include "phd2_lines.h"
#include "phd2_link.h"
#include "save_prompt.h"
#include "scale_dialog.h"
#include "scripted_phd2.h"
#include "setup_dialog.h"
#include "twips.h"
#include "window_places.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QScreen>
#include <QSettings>
#include <QtTest>

#include <cmath>

using namespace velmora;
using namespace velmora::test;

namespace {

/// Where the X graph opens on a first start (at the screen's DPI, so after the application).
QPoint xGraphsOwnPlace() { return QPoint(twipsToPixels(168), twipsToPixels(840)); }

/// A run over fakes whose preferences (velmora.conf) lie in `preferencesFile`, which
/// outlives the run, as the file does between two starts of the program.
struct PlacedRun : AppOverFakes {
    std::unique_ptr<QSettings> preferences;

    explicit PlacedRun(const QString &preferencesFile, WatchSetup watch = {})
    {
        preferences = std::make_unique<QSettings>(preferencesFile, QSettings::IniFormat);
        makeApp(watch);
        windows().places.rememberIn(preferences.get());
    }

    void measure(double x, double y)
    {
        clock.now += 2;
        link->add(x, y);
        form().tick();
    }
    GraphWindow *graph(Graph which) { return windows().graphs.graph(which).peek(); }
    /// Where the main window's client area opens on a first start (the frame goes around it).
    QPoint mainWindowsOwnPlace()
    {
        return QPoint(twipsToPixels(6060), twipsToPixels(3132) - form().menuBar()->sizeHint().height());
    }
    /// End Recording, the samples not saved.
    void endRecording()
    {
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        form().endRecording();
    }
};

/// PHD2 is asked its pixel scale and answers `scale`; Setup then shows it, and the person turns
/// pixel scaling on there and saves. Returns the arcsec/pixel text Setup showed.
QString takePhd2sScaleInSetup(ScriptedPhd2 &server, VelmoraApp &app, double scale)
{
    namespace phd2 = velmora::test::phd2;
    if (!QTest::qWaitFor([&server] { return server.received.size() == 1; }))
        return QStringLiteral("PHD2 was not asked");
    const QJsonObject request = QJsonDocument::fromJson(server.received[0]).object();
    if (request.value("method").toString() != QStringLiteral("get_pixel_scale"))
        return QStringLiteral("PHD2 was asked ") + request.value("method").toString();
    server.send(phd2::pixelScaleReply(request.value("id").toInteger(), scale));
    if (!QTest::qWaitFor([&app, scale] { return app.program().engine.settings().arcsecperpixel.number() == scale; }))
        return QStringLiteral("the scale was not taken");
    QString shown;
    whenModal<SetupDialog>([&shown](SetupDialog *setup) {
        shown = setup->findChild<QLineEdit *>("arcsec_pix")->text();
        setup->findChild<QCheckBox *>("arcsec_enable")->click();
        setup->findChild<QPushButton *>("Command1")->click();
    });
    app.mainWindow()->openSetup();
    return shown;
}

/// The label a readout is announced by in the main window.
QString labelOf(const MainWindow &form, Box box)
{
    for (const QLabel *label : form.findChildren<QLabel *>())
        if (label->buddy() == form.box(box))
            return label->text();
    return {};
}

} // namespace

class AtTheTelescopeTest : public QObject {
    Q_OBJECT

    QTemporaryDir m_folder;
    QString preferencesFile(const char *name) const { return m_folder.filePath(QString::fromLatin1(name)); }

private slots:
    void initTestCase() { installFontSubstitutes(); }
    void cleanup() { QCOMPARE(leftoverWindows(), QStringList()); }

    void phd2sPixelScaleShowsInSetupAndScalesTheRecording()
    {
        namespace phd2 = velmora::test::phd2;
        ScriptedPhd2 server(phd2::catchUpWhileGuiding());
        QVERIFY(server.listen());
        FakeServices fakes;
        Phd2Options options;
        options.port = server.port;
        VelmoraApp app(fakes.services, std::make_unique<Phd2Link>(options, steadySeconds()));
        whenModal<StartupPrompt>([](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        QVERIFY(app.start());

        // PHD2 is asked its scale as soon as Velmora is connected, recording or not.
        // Setup shows it; the person turns pixel scaling on.
        QCOMPARE(takePhd2sScaleInSetup(server, app, 1.53), QStringLiteral("1.53"));
        MainWindow &form = *app.mainWindow();

        // The recording holds PHD2's offsets times PHD2's scale, in arcseconds.
        form.startButton()->click();
        server.send(phd2::guideStep(1, 0.2, -0.4) + phd2::guideStep(2, 0.1, 0.3));
        QTRY_COMPARE(app.program().engine.sampleCount(), 2);
        const SampleTable &table = app.program().engine.sampleTable();
        QCOMPARE(table.at(1, SampleTable::XError), roundToThousandths(float(0.2 * 1.53)));
        QCOMPARE(table.at(1, SampleTable::YError), roundToThousandths(float(-0.4 * 1.53)));
        QCOMPARE(table.at(2, SampleTable::XError), roundToThousandths(float(0.1 * 1.53)));
        QCOMPARE(table.at(2, SampleTable::YError), roundToThousandths(float(0.3 * 1.53)));
        QCOMPARE(form.box(Box::XError)->text(), QStringLiteral(".153"));
        QCOMPARE(form.box(Box::YError)->text(), QStringLiteral(".459"));
        QVERIFY(app.windows().graphs.graph(Graph::X).peek()->windowTitle().startsWith("X Error in Arcseconds"));

        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        form.endRecording();
    }

    void phd2sRaAndDecInArcsecondsAreNamedRaAndDecEverywhere()
    {
        namespace phd2 = velmora::test::phd2;
        ScriptedPhd2 server(phd2::catchUpWhileGuiding());
        QVERIFY(server.listen());
        FakeServices fakes;
        LinkOptions link;
        link.kind = LinkOptions::Kind::Phd2;
        link.port = server.port;
        link.axes = GuideAxes::RaDec; // --axes radec, or RA and Dec in the Guider dialog
        VelmoraApp app(fakes.services, makeLink(link));
        app.nameAxes(link);
        LivePage page(app, ServeOptions{}); // not listening: its data is enough here
        whenModal<StartupPrompt>([](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        QVERIFY(app.start());

        // PHD2's scale shows in Setup, where the person turns pixel scaling on.
        const double scale = 1.53;
        QCOMPARE(takePhd2sScaleInSetup(server, app, scale), QStringLiteral("1.53"));
        MainWindow &form = *app.mainWindow();

        // The recording holds PHD2's RA and Dec distances times its scale, not dx and dy.
        form.startButton()->click();
        const struct {
            double dx, dy, ra, dec;
        } steps[] = {{0.9, -0.8, 0.2, -0.4}, {-0.7, 0.6, 0.1, 0.3}};
        for (int k = 0; k < 2; ++k)
            server.send(phd2::guideStep(k + 1, steps[k].dx, steps[k].dy, steps[k].ra, steps[k].dec));
        QTRY_COMPARE(app.program().engine.sampleCount(), 2);
        const SampleTable &table = app.program().engine.sampleTable();
        for (int k = 0; k < 2; ++k) {
            QCOMPARE(table.at(k + 1, SampleTable::XError), roundToThousandths(float(steps[k].ra * scale)));
            QCOMPARE(table.at(k + 1, SampleTable::YError), roundToThousandths(float(steps[k].dec * scale)));
        }
        QCOMPARE(form.box(Box::XError)->text(), QStringLiteral(".153"));
        QCOMPARE(form.box(Box::YError)->text(), QStringLiteral(".459"));

        // Named RA and Dec in the readouts, the graphs and the live page.
        QCOMPARE(labelOf(form, Box::XError), QStringLiteral("RA Guider Error"));
        QCOMPARE(labelOf(form, Box::YRms), QStringLiteral("Dec rms"));
        QCOMPARE(form.box(Box::XError)->accessibleName(), QStringLiteral("RA Guider Error"));
        GraphWindow *ra = app.windows().graphs.graph(Graph::X).peek();
        GraphWindow *dec = app.windows().graphs.graph(Graph::Y).peek();
        QVERIFY2(ra->windowTitle().startsWith("RA Error in Arcseconds   (rms error = "), qPrintable(ra->windowTitle()));
        QVERIFY2(dec->windowTitle().startsWith("Dec Error in Arcseconds   (rms error = "), qPrintable(dec->windowTitle()));
        const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(page.feed().answer("", 0))).object();
        QCOMPARE(data["axes"]["x"].toString(), QStringLiteral("RA"));
        QCOMPARE(data["axes"]["y_error"].toString(), QStringLiteral("Dec Guider Error"));
        QCOMPARE(data["graphs"]["x"]["caption"].toString(), ra->windowTitle());
        QCOMPARE(data["graphs"]["y"]["caption"].toString(), dec->windowTitle());
        QCOMPARE(data["readouts"]["x_error"].toString(), QStringLiteral(".153"));

        // Saved as ever, bare numbers; the status line says what they are.
        const QString file = fakes.folder.filePath("radec.txt");
        fakes.saveDialog.answers.push_back(file);
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->yesButton()->click(); });
        form.endRecording();
        QCOMPARE(fileContents(file), QByteArray(" .306 -.612  1 \r\n .153  .459  1 \r\n"));
        QVERIFY2(form.statusLineText().contains(QStringLiteral("Saved to %1 (RA and Dec in arcseconds)").arg(file)),
                 qPrintable(form.statusLineText()));
    }

    /// Every text that names an axis, as the axes of the run name it: the camera's words are
    /// the windows' own, exactly as ever.
    void everyTextThatNamesAnAxis_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("axes");
        QTest::addColumn<QStringList>("labels"); // the readouts' in Box order, the temperature left out
        QTest::addColumn<QStringList>("titles"); // graphs, scale dialogs, rms alert, the page's axes
        QTest::addColumn<QString>("note");
        QTest::addColumn<QStringList>("setupLabels"); // rms, plus and minus deviation, X then Y
        const QStringList cameraSetup{"X rms Alert Threshold",       "X Plus Deviation Threshold",
                                      "X Negative Deviation  Threshold", "Y rms Alert Threshold",
                                      "Y Plus Deviation Threshold",  "Y Neg. Deviation  Threshold"};
        const QStringList cameraLabels{"X Guider Error", "Y Guider Error", "+X Peak", "-X Peak", "+X Step",
                                       "-X Step", "X Pk-Pk", "X rms", "+YPeak", "-Y Peak", "+Y Step",
                                       "-Y Step", "Y Pk-Pk", "Y rms"};
        const QStringList cameraTitles{"X Error in Pixels", "Y Error in Pixels", "X Graph Change",
                                       "Y Graph Change", "rms X Error", "X", "Y", "X Guider Error"};
        using Kind = LinkOptions::Kind;
        QTest::newRow("xy") << int(Kind::Phd2) << int(GuideAxes::Camera) << cameraLabels << cameraTitles << QString()
                            << cameraSetup;
        QTest::newRow("radec") << int(Kind::Phd2) << int(GuideAxes::RaDec)
                               << QStringList{"RA Guider Error", "Dec Guider Error", "+RA Peak", "-RA Peak",
                                              "+RA Step", "-RA Step", "RA Pk-Pk", "RA rms", "+Dec Peak",
                                              "-Dec Peak", "+Dec Step", "-Dec Step", "Dec Pk-Pk", "Dec rms"}
                               << QStringList{"RA Error in Pixels", "Dec Error in Pixels", "RA Graph Change",
                                              "Dec Graph Change", "rms RA Error", "RA", "Dec", "RA Guider Error"}
                               << QString()
                               << QStringList{"RA rms Alert Threshold", "RA Plus Deviation Threshold",
                                              "RA Negative Deviation Threshold", "Dec rms Alert Threshold",
                                              "Dec Plus Deviation Threshold", "Dec Neg. Deviation Threshold"};
        // RA and Dec remembered, but the simulator knows only the camera's axes: X and Y, and why.
        QTest::newRow("radec, simulator") << int(Kind::Simulator) << int(GuideAxes::RaDec) << cameraLabels
                                          << cameraTitles
                                          << "The simulated guider gives camera X and Y only: its errors are named X "
                                             "and Y, not RA and Dec"
                                          << cameraSetup;
    }

    void everyTextThatNamesAnAxis()
    {
        QFETCH(int, kind);
        QFETCH(int, axes);
        QFETCH(QStringList, labels);
        QFETCH(QStringList, titles);
        QFETCH(QString, note);
        QFETCH(QStringList, setupLabels);
        PlacedRun run(preferencesFile("axes.conf"));
        LinkOptions link;
        link.kind = LinkOptions::Kind(kind);
        link.axes = GuideAxes(axes);
        run.app->nameAxes(link);
        LivePage page(*run.app, ServeOptions{});
        QVERIFY(run.start());
        MainWindow &form = run.form();

        QStringList shown;
        for (std::size_t k = 0; k < BoxCount; ++k)
            if (Box(k) != Box::Temperature && Box(k) != Box::RmsAlert && Box(k) != Box::StepAlert)
                shown << labelOf(form, Box(k));
        QCOMPARE(shown, labels);
        QStringList spoken;
        for (std::size_t k = 0; k < BoxCount; ++k)
            if (Box(k) != Box::Temperature && Box(k) != Box::RmsAlert && Box(k) != Box::StepAlert)
                spoken << form.box(Box(k))->accessibleName();
        QCOMPARE(spoken, labels);
        QCOMPARE(labelOf(form, Box::Temperature), QStringLiteral("Temp (C)"));
        // Setup's thresholds of one axis.
        QStringList thresholds;
        SetupDialog *setup = run.windows().setup.dialog.get();
        for (const char *box : {"x_abort", "plus_dev", "minus_dev", "y_abort", "y_plus_dev", "y_minus_dev"})
            for (const QLabel *label : setup->findChildren<QLabel *>())
                if (label->buddy() == setup->findChild<QLineEdit *>(box))
                    thresholds << label->text();
        QCOMPARE(thresholds, setupLabels);
        run.windows().setup.dialog.close();

        run.app->engine().editSettings().abort_enable_mode = 1;
        run.app->engine().editSettings().abort_delay = 0;
        form.startRecording();
        QCOMPARE(run.graph(Graph::X)->windowTitle(), titles[0]);
        QCOMPARE(run.graph(Graph::Y)->windowTitle(), titles[1]);
        QCOMPARE(run.windows().graphs.xScaleDialog.get()->windowTitle(), titles[2]);
        QCOMPARE(run.windows().graphs.yScaleDialog.get()->windowTitle(), titles[3]);
        run.measure(1.5, 0.1);
        QCOMPARE(form.box(Box::RmsAlert)->text(), titles[4]);
        const QJsonObject data = QJsonDocument::fromJson(QByteArray::fromStdString(page.feed().answer("", 0))).object();
        QCOMPARE(data["axes"]["x"].toString(), titles[5]);
        QCOMPARE(data["axes"]["y"].toString(), titles[6]);
        QCOMPARE(data["axes"]["x_error"].toString(), titles[7]);
        QCOMPARE(data["graphs"]["x"]["caption"].toString(), titles[0] + "   (rms error = 1.5)");
        QCOMPARE(form.statusLineText().contains(note), true);
        QCOMPARE(form.statusLineText().contains("RA and Dec"), !note.isEmpty());
        run.endRecording();
        run.app.reset();
    }

    void totalRmsBelowTheRmsColumnAndOnTheLivePage()
    {
        PlacedRun run(preferencesFile("total.conf"));
        LivePage page(*run.app, ServeOptions{}); // not listening: its data is enough here
        QVERIFY(run.start());
        MainWindow &form = run.form();
        QLineEdit *total = form.findChild<QLineEdit *>("avgtotal");
        QVERIFY(total);
        QCOMPARE(total, form.totalRmsBox());
        QVERIFY(total->text().isEmpty());
        // In room the window leaves free, below Y rms, clear of every other control.
        QCOMPARE(total->geometry(), twipsRect(6400, 2640, 900, 396));
        for (QLineEdit *other : form.findChildren<QLineEdit *>())
            if (other != total)
                QVERIFY2(!other->geometry().intersects(total->geometry()), qPrintable(other->objectName()));

        const struct {
            double x, y;
            const char *total; // √(rmsX² + rmsY²) over the samples so far, "#.####"
        } steps[] = {{0.3, 0.4, ".5"}, {-0.3, -0.4, ".5"}, {0, 0, ".4082"}};
        form.startRecording();
        for (const auto &step : steps) {
            run.measure(step.x, step.y);
            QCOMPARE(total->text(), QString(step.total));
        }
        const double rmsX = form.box(Box::XRms)->text().toDouble(), rmsY = form.box(Box::YRms)->text().toDouble();
        QCOMPARE(total->text().toDouble(), std::round(std::hypot(rmsX, rmsY) * 1e4) / 1e4);
        const QString data = QString::fromStdString(page.feed().answer("", 0));
        QVERIFY2(data.contains("\"total_rms\":\".4082\""), qPrintable(data));
        run.endRecording();
        run.app.reset();
    }

    void firstStartTakesItsOwnPlacesThenWhereThePersonLeftThem()
    {
        const QString file = preferencesFile("places.conf");
        const QPoint movedMain(40, 30), movedX(20, 200);
        QSize resizedX(500, 180);
        {
            PlacedRun run(file);
            QVERIFY(run.start());
            QCOMPARE(run.form().geometry().topLeft(), run.mainWindowsOwnPlace());
            run.form().startRecording();
            QCOMPARE(run.graph(Graph::X)->pos(), xGraphsOwnPlace());
            // The person moves the main window and moves and resizes the X graph.
            run.form().move(movedMain);
            run.graph(Graph::X)->move(movedX);
            run.graph(Graph::X)->resize(resizedX);
            QCoreApplication::processEvents();
            run.endRecording();
            run.app.reset();
        }
        QVERIFY(QSettings(file, QSettings::IniFormat).childGroups().contains("windowPlaces"));
        {
            PlacedRun run(file);
            QVERIFY(run.start());
            QCOMPARE(run.form().pos(), movedMain);
            run.form().startRecording();
            QCOMPARE(run.graph(Graph::X)->pos(), movedX);
            QCOMPARE(run.graph(Graph::X)->size(), resizedX);
            // The Y graph was never moved: its own place.
            QCOMPARE(run.graph(Graph::Y)->pos(), QPoint(twipsToPixels(168), twipsToPixels(4848)));
            run.endRecording();
            run.app.reset();
        }
    }

    void theLinesALongLivePageNoteAddsAreNotKeptAsThePersonsSize()
    {
        const QString file = preferencesFile("grown.conf");
        const QString note = longLivePageNotes().front().second;
        int normalHeight = 0, grownHeight = 0;
        for (int start = 1; start <= 2; ++start) {
            PlacedRun run(file);
            QVERIFY(run.start());
            QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
            run.form().setLivePageText("Live page: http://127.0.0.1:18444/");
            QCoreApplication::processEvents();
            if (start == 1)
                normalHeight = run.form().height();
            QCOMPARE(run.form().height(), normalHeight); // the second start too: as the person left it
            run.form().setLivePageText(note);
            QTRY_VERIFY(run.form().height() > normalHeight);
            if (start == 1)
                grownHeight = run.form().height();
            QCOMPARE(run.form().height(), grownHeight); // grown once, never again on top
            run.app.reset();
        }
    }

    void aPlaceOnNoScreenIsNotUsed()
    {
        const QString file = preferencesFile("off-screen.conf");
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        {
            QSettings preferences(file, QSettings::IniFormat);
            const QString layout = QStringLiteral("windowPlaces/%1/").arg(WindowPlaces::screenLayout());
            preferences.setValue(layout + "main", QRect(screen.right() + 500, screen.bottom() + 500, 400, 300));
            preferences.setValue(layout + "xGraph", QRect(-2000, 40, 600, 200)); // left of every screen
            preferences.setValue(layout + "yGraph", QRect(50, 80, 600, 200)); // a place on the screen
            // A layout of other screens (the laptop with its monitor) keeps its own.
            preferences.setValue("windowPlaces/3840x2160+0+0/main", QRect(10, 10, 400, 300));
        }
        PlacedRun run(file);
        QVERIFY(run.start());
        QCOMPARE(run.form().geometry().topLeft(), run.mainWindowsOwnPlace());
        run.form().startRecording();
        QCOMPARE(run.graph(Graph::X)->pos(), xGraphsOwnPlace());
        QCOMPARE(run.graph(Graph::Y)->pos(), QPoint(50, 80));
        run.endRecording();
        run.app.reset();
    }

    void theAlarmIsSeenInEveryWindowAndTheStaleNumbersKeepTheirTexts()
    {
        PlacedRun run(preferencesFile("alarm.conf"), {{30, 0, 20}, nullptr});
        QList<QWidget *> askedForAttention;
        run.app->view().askForAttention = [&](QWidget *window) { askedForAttention << window; };
        QVERIFY(run.start());
        MainWindow &form = run.form();
        run.app->engine().editSettings().abort_enable_mode = 1;
        run.clock.now = 22 * 3600 + 40 * 60;
        form.startRecording();
        run.measure(0.1, 0.2);
        run.measure(0.3, -0.1);
        GraphWindow *x = run.graph(Graph::X);
        GraphWindow *y = run.graph(Graph::Y);
        const QSize fullCanvas = x->canvas().image().size();
        QCOMPARE(fullCanvas, x->size());
        QStringList texts;
        for (std::size_t k = 0; k < BoxCount; ++k)
            texts << form.box(Box(k))->text();
        const QString totalText = form.totalRmsBox()->text();
        QVERIFY(!totalText.isEmpty());
        QVERIFY(!form.readoutsMarkedStale());
        QVERIFY(askedForAttention.isEmpty());

        for (int second = 0; second < 45; ++second) {
            run.clock.now += 1;
            form.tick();
        }
        QVERIFY(form.statusShowsAlarm());
        // Every window asks for attention: the taskbar entries flash.
        QCOMPARE(QSet<QWidget *>(askedForAttention.begin(), askedForAttention.end()),
                 (QSet<QWidget *>{&form, x, y}));
        // The graphs say it in a band above the graph, which keeps its whole scale below it.
        for (GraphWindow *graph : {x, y}) {
            QVERIFY(graph->alarmText().startsWith("No guider measurement for"));
            QVERIFY(graph->bandHeight() > 0);
            QCOMPARE(graph->canvas().image().size(), QSize(fullCanvas.width(), graph->height() - graph->bandHeight()));
            const QImage picture = graph->grab().toImage();
            QCOMPARE(picture.pixelColor(2, graph->bandHeight() / 2), QColor(0xb0, 0, 0));
        }
        // The numbers that stopped changing look stale and say the same.
        QVERIFY(form.readoutsMarkedStale());
        for (std::size_t k = 0; k < BoxCount; ++k)
            QCOMPARE(form.box(Box(k))->text(), texts[int(k)]);
        QCOMPARE(form.totalRmsBox()->text(), totalText);
        QVERIFY(form.totalRmsBox()->property("stale").toBool());
        QVERIFY(form.box(Box::XRms)->property("stale").toBool());
        QVERIFY(!form.box(Box::Temperature)->property("stale").toBool());
        QVERIFY(form.box(Box::XRms)->palette().color(QPalette::Text) != QApplication::palette().color(QPalette::Text));

        // The repeat asks again.
        askedForAttention.clear();
        for (int second = 0; second < 30; ++second) {
            run.clock.now += 1;
            form.tick();
        }
        QVERIFY(askedForAttention.contains(&form));

        // A graph made while it lasts shows it too (a full table's roll-over makes new ones).
        run.windows().graphs.xGraph.close();
        QVERIFY(graphWindow(run.windows().graphs, Graph::X)->alarmText().startsWith("No guider measurement"));

        // A measurement ends it everywhere.
        run.measure(0.2, 0.2);
        QVERIFY(!form.statusShowsAlarm());
        QVERIFY(!form.readoutsMarkedStale());
        QVERIFY(!form.box(Box::XRms)->property("stale").toBool());
        QCOMPARE(form.box(Box::XRms)->palette().color(QPalette::Text), QApplication::palette().color(QPalette::Text));
        for (Graph which : {Graph::X, Graph::Y}) {
            QCOMPARE(run.graph(which)->alarmText(), QString());
            QCOMPARE(run.graph(which)->canvas().image().size(), run.graph(which)->size());
        }
        run.endRecording();
        run.app.reset();
    }
};

QTEST_MAIN(AtTheTelescopeTest)
#include "at_the_telescope_test.moc"
