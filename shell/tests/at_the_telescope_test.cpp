// What a person at the telescope sees: the total rms, the windows where they were left, the
// no-measurement alarm from across the room, and PHD2's own pixel scale.
#include "app_over_fakes.h"
#include "graph_window.h"
#include "link_factory.h"
#include "live_page.h"
#include "numbers.h"
#include "phd2_lines.h"
#include "phd2_link.h"
#include "save_prompt.h"
#include "scripted_phd2.h"
#include "setup_dialog.h"
#include "twips.h"
#include "window_places.h"

#include <QCheckBox>
#include <QJsonDocument>
#include <QJsonObject>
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
        QTRY_COMPARE(server.received.size(), qsizetype(1));
        const QJsonObject request = QJsonDocument::fromJson(server.received[0]).object();
        QCOMPARE(request.value("method").toString(), QStringLiteral("get_pixel_scale"));
        server.send(phd2::pixelScaleReply(request.value("id").toInteger(), 1.53));
        QTRY_COMPARE(app.program().engine.settings().arcsecperpixel.number(), 1.53);

        // Setup shows it; the person turns pixel scaling on.
        QString shown;
        whenModal<SetupDialog>([&shown](SetupDialog *setup) {
            shown = setup->findChild<QLineEdit *>("arcsec_pix")->text();
            setup->findChild<QCheckBox *>("arcsec_enable")->click();
            setup->findChild<QPushButton *>("Command1")->click();
        });
        MainWindow &form = *app.mainWindow();
        form.openSetup();
        QCOMPARE(shown, QStringLiteral("1.53"));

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
