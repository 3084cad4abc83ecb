// The live page in a real headless browser, against the program running with the simulated
// guider: the page shows what the main window shows and draws both graphs.
#include "main_window.h"
#include "graph_window.h"
#include "live_page.h"
#include "startup_prompt.h"
#include "modal_helper.h"
#include "pictures.h"
#include "simulated_guider.h"
#include "test_fakes.h"
#include "velmora_app.h"

#include <QImage>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A browser's anti-aliasing and colour handling move edge pixels by a few steps.
const int BrowserTolerance = 12;

/// Runs headless chromium on `url` with `mode` (--dump-dom, --screenshot=...) while this
/// program's event loop keeps serving. The standard output, or empty on failure.
QByteArray runBrowser(const QString &url, const QStringList &mode)
{
    const QString chromium = QStandardPaths::findExecutable("chromium");
    if (chromium.isEmpty()) {
        qWarning("chromium is not installed (scripts/setup-debian.sh installs it)");
        return {};
    }
    QTemporaryDir profile;
    QProcess browser;
    browser.setProgram(chromium);
    browser.setArguments(QStringList{"--headless", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
                                     "--disable-background-networking", "--disable-component-update", "--disable-sync",
                                     "--user-data-dir=" + profile.path(), "--window-size=412,1500",
                                     "--hide-scrollbars", "--virtual-time-budget=4000"}
                         + mode + QStringList{url});
    browser.start();
    // Not waitForFinished: the page's requests are answered by this very event loop.
    const bool finished = QTest::qWaitFor([&] { return browser.state() == QProcess::NotRunning; }, 90000);
    if (!finished) {
        browser.kill();
        browser.waitForFinished();
        qWarning("chromium did not finish");
        return {};
    }
    if (browser.exitStatus() != QProcess::NormalExit || browser.exitCode() != 0)
        qWarning("chromium failed: %s", browser.readAllStandardError().right(2000).constData());
    return browser.readAllStandardOutput();
}

QString unescaped(QString html)
{
    return html.replace("&lt;", "<").replace("&gt;", ">").replace("&quot;", "\"").replace("&#39;", "'").replace("&amp;", "&");
}

/// The text inside the element with `id` in the dumped page.
QString elementText(const QString &dom, const QString &id)
{
    const QRegularExpression element("<(\\w+)[^>]*\\bid=\"" + id + "\"[^>]*>([^<]*)</\\1>");
    const QRegularExpressionMatch m = element.match(dom);
    return m.hasMatch() ? unescaped(m.captured(2)) : QStringLiteral("<no element %1>").arg(id);
}

QString attribute(const QString &dom, const QString &id, const QString &name)
{
    const QRegularExpression element("<\\w+[^>]*\\bid=\"" + id + "\"[^>]*>");
    const QRegularExpression value("\\b" + name + "=\"([^\"]*)\"");
    const QRegularExpressionMatch m = value.match(element.match(dom).captured(0));
    return m.hasMatch() ? m.captured(1) : QString();
}

} // namespace

class LivePageBrowserTest : public QObject {
    Q_OBJECT

private slots:
    void thePageShowsWhatTheMainWindowShows_data()
    {
        QTest::addColumn<int>("axes");
        QTest::newRow("xy") << int(GuideAxes::Camera);
        // The page's words follow the windows' (the simulator stands in for a guider with RA and Dec).
        QTest::newRow("radec") << int(GuideAxes::RaDec);
    }

    void thePageShowsWhatTheMainWindowShows()
    {
        QFETCH(int, axes);
        FakeServices fakes;
        double guiderSeconds = 0;
        auto link = std::make_unique<SimulatedGuider>(SimulatorOptions{0.5, 7}, [&guiderSeconds] { return guiderSeconds; });
        VelmoraApp app(fakes.services, std::move(link));
        app.engine().setAxes(GuideAxes(axes));
        ServeOptions serve;
        serve.enabled = true;
        serve.port = 0; // any free port
        serve.token = "night42";
        LivePage page(app, serve);
        QVERIFY(page.start().startsWith("Live page: http://127.0.0.1:"));

        whenModal<StartupPrompt>([](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        QVERIFY(app.start());
        MainWindow &form = *app.mainWindow();
        form.startRecording();
        QVERIFY(form.recording());

        // 160 guide cycles over some 90 s of the program's clock: a minute tick, and a pause
        // longer than the sequence delay half way, so the curve changes colour.
        for (int k = 0; k < 160; ++k) {
            guiderSeconds += 0.5;
            fakes.clock.now += k == 80 ? 8.0f : 0.5f;
            form.tick();
        }
        QCOMPARE(app.engine().sampleCount(), 160);
        // From here on the guider is still: the timer keeps ticking, nothing changes.

        const QString url = QStringLiteral("http://127.0.0.1:%1/?token=night42").arg(page.port());
        const QString dom = QString::fromUtf8(runBrowser(url, {"--dump-dom"}));
        QVERIFY2(dom.contains("id=\"x_graph\""), qPrintable(dom.left(500)));

        const struct {
            const char *id;
            Box box;
        } readouts[] = {
            {"x_error", Box::XError},       {"y_error", Box::YError},       {"temperature", Box::Temperature},
            {"x_peak_plus", Box::XPeakPlus},   {"x_peak_minus", Box::XPeakMinus},  {"x_step_plus", Box::XStepPlus},
            {"x_step_minus", Box::XStepMinus}, {"x_peak_to_peak", Box::XPeakToPeak}, {"x_rms", Box::XRms},
            {"y_peak_plus", Box::YPeakPlus},  {"y_peak_minus", Box::YPeakMinus}, {"y_step_plus", Box::YStepPlus},
            {"y_step_minus", Box::YStepMinus}, {"y_peak_to_peak", Box::YPeakToPeak}, {"y_rms", Box::YRms},
            {"rms_alert", Box::RmsAlert},   {"step_alert", Box::StepAlert},
        };
        for (const auto &r : readouts) {
            QVERIFY2(!form.box(r.box)->text().isEmpty(), r.id);
            QCOMPARE(elementText(dom, r.id), form.box(r.box)->text());
        }
        QVERIFY(!form.totalRmsBox()->text().isEmpty());
        QCOMPARE(elementText(dom, "total_rms"), form.totalRmsBox()->text());
        QCOMPARE(elementText(dom, "link"), form.linkStatusText());
        QCOMPARE(elementText(dom, "recording"), QString("Recording"));
        QCOMPARE(elementText(dom, "connection"), QString("Live"));
        // The labels that name an axis, as the main window's.
        const AxisNames &names = app.engine().axisNames();
        QCOMPARE(elementText(dom, "x_error_label"), QString::fromLatin1(names.x.guiderError));
        QCOMPARE(elementText(dom, "y_error_label"), QString::fromLatin1(names.y.guiderError));
        QCOMPARE(form.box(Box::YError)->accessibleName(), QString::fromLatin1(names.y.guiderError));
        QCOMPARE(elementText(dom, "x_axis"), QString::fromLatin1(names.x.name));
        QCOMPARE(elementText(dom, "y_axis"), QString::fromLatin1(names.y.name));
        QCOMPARE(elementText(dom, "x_caption"), app.windows().graphs.xGraph.peek()->windowTitle());
        QCOMPARE(elementText(dom, "y_caption"), app.windows().graphs.yGraph.peek()->windowTitle());
        QCOMPARE(attribute(dom, "x_graph", "data-samples"), QString("160"));
        QCOMPARE(attribute(dom, "y_graph", "data-samples"), QString("160"));

        // The drawn graphs: both sequences' colours and the minute tick, in real pixels.
        QTemporaryDir shots;
        const QString shot = shots.filePath("page.png");
        runBrowser(url, {"--screenshot=" + shot});
        QImage image(shot);
        QVERIFY2(!image.isNull(), "no screenshot");
        const Rgb first = sequenceColour(1), second = sequenceColour(2);
        QVERIFY(pixelsOf(image, qRgb(first.r, first.g, first.b), BrowserTolerance) > 200);
        QVERIFY(pixelsOf(image, qRgb(second.r, second.g, second.b), BrowserTolerance) > 200);
        QVERIFY(pixelsOf(image, qRgb(255, 0, 128), BrowserTolerance) > 4);
    }
};

QTEST_MAIN(LivePageBrowserTest)
#include "live_page_browser_test.moc"
