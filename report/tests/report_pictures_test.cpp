#include "full_folder.h"
#include "graph_canvas.h"
#include "report_pictures.h"
#include "run_report.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <set>

using namespace velmora;

namespace {

/// Runs the report with its output going to two temporary files; returns the exit status.
int report(const ReportOptions &options, std::string &out, std::string &err)
{
    std::FILE *o = std::tmpfile();
    std::FILE *e = std::tmpfile();
    const int status = runReport(options, o, e);
    for (auto [file, text] : {std::pair{o, &out}, std::pair{e, &err}}) {
        std::rewind(file);
        text->clear();
        for (int c; (c = std::fgetc(file)) != EOF;)
            *text += char(c);
        std::fclose(file);
    }
    return status;
}

int curveSegments(const std::vector<DrawOp> &ops)
{
    int n = 0;
    for (const DrawOp &op : ops)
        n += op.kind == DrawOp::Kind::Line && op.colour != Rgb{200, 200, 200} && op.colour != Rgb{255, 0, 128};
    return n;
}

std::set<QRgb> coloursOf(const QImage &image)
{
    std::set<QRgb> colours;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            colours.insert(image.pixel(x, y) & 0xffffff);
    return colours;
}

} // namespace

class ReportPicturesTest : public QObject {
    Q_OBJECT

private slots:
    // The tests read what the pictures drew.
    void initTestCase() { GraphCanvas::keepOperations(true); }
    void writesBothGraphsOfTheSampleLog();
    void aLongNightIsOneCurve();
    void jsonGoesAloneToTheOutput();
    void problemsAreToldAndFail();
    void aLostReportIsAnErrorAndAFailedExit_data();
    void aLostReportIsAnErrorAndAFailedExit();
    void picturesOnAFullDiskAreAnErrorAndLeaveNoCutFile();
    void heightsReadAsShortNumbers();
};

void ReportPicturesTest::writesBothGraphsOfTheSampleLog()
{
    QTemporaryDir dir;
    ReportOptions options;
    options.file = VELMORA_SAMPLE_GUIDE_LOG;
    options.outDir = dir.filePath("night").toStdString(); // made when missing
    std::string out, err;
    QCOMPARE(report(options, out, err), 0);
    QVERIFY2(err.empty(), err.c_str());
    QVERIFY2(out.find("Samples    317\n") != std::string::npos, out.c_str());
    QVERIFY2(out.find("Wrote ") != std::string::npos, out.c_str());

    for (const char *name : {"night/x.png", "night/y.png"}) {
        const QImage image(dir.filePath(name));
        QVERIFY2(!image.isNull(), name);
        QCOMPARE(image.width(), 792);
        QVERIFY(image.height() > 240);
        const std::set<QRgb> colours = coloursOf(image);
        // Grid, and the first three sequences' colours of the curve.
        for (QRgb wanted : {qRgb(200, 200, 200), qRgb(100, 0, 100), qRgb(0, 0, 255), qRgb(0, 255, 0)})
            QVERIFY2(colours.count(wanted & 0xffffff), qPrintable(QStringLiteral("%1 lacks %2").arg(name).arg(wanted, 0, 16)));
    }

    // Drawn as a redraw draws the whole recording: one segment from each sample to the next.
    auto read = readRecording(VELMORA_SAMPLE_GUIDE_LOG, GuideLogAxes::Camera);
    const Recording &night = std::get<Recording>(read);
    ReportPictures pictures(317, 1.7, 1.7, false);
    runNightReport(night, std::nullopt, 2.0,
                   [&pictures](const SampleTable &t, int rows, int first) { pictures.drawTable(t, rows, first); });
    QCOMPARE(curveSegments(pictures.ops(Graph::X)), 316);
    QCOMPARE(pictures.scale(Graph::X).left, 0.0f);
    QCOMPARE(pictures.scale(Graph::X).width, 316.0f);
    QCOMPARE(pictures.scale(Graph::Y).top, 2.0f);
}

void ReportPicturesTest::aLongNightIsOneCurve()
{
    Recording night;
    night.format = Recording::Format::GuideLog;
    for (int k = 0; k < 31000; ++k)
        night.samples.push_back({std::sin(k * 0.01), 0.5, 100.0 + k, 0});
    ReportPictures pictures(31000, 1, 1, false);
    runNightReport(night, std::nullopt, 2.0,
                   [&pictures](const SampleTable &t, int rows, int first) { pictures.drawTable(t, rows, first); });
    // Three tables' worth, joined where one ends and the next begins.
    QCOMPARE(curveSegments(pictures.ops(Graph::Y)), 30999);
    int joins = 0;
    for (const DrawOp &op : pictures.ops(Graph::Y))
        joins += op.kind == DrawOp::Kind::Line && (op.x1 == 14999 || op.x1 == 29999) && op.x2 == op.x1 + 1;
    QCOMPARE(joins, 2);
}

void ReportPicturesTest::jsonGoesAloneToTheOutput()
{
    ReportOptions options;
    options.file = VELMORA_SAMPLE_GUIDE_LOG;
    options.json = true;
    options.arcsecPerPixel = 2;
    std::string out, err;
    QCOMPARE(report(options, out, err), 0);
    QJsonParseError error;
    const QJsonObject o = QJsonDocument::fromJson(QByteArray::fromStdString(out), &error).object();
    QCOMPARE(error.error, QJsonParseError::NoError);
    QCOMPARE(o.value("samples").toInt(), 317);
    QCOMPARE(o.value("unit").toString(), QStringLiteral("arcseconds"));
    QVERIFY2(err.find("PHD2 guide log (log version 2.5)") != std::string::npos, err.c_str());
}

void ReportPicturesTest::problemsAreToldAndFail()
{
    QTemporaryDir dir;
    const QString foreign = dir.filePath("capture.jsonl");
    QFile file(foreign);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(R"({"Event":"Version","Timestamp":1797311551.344,"PHDVersion":"2.6.13"})" "\n");
    file.close();

    const struct {
        std::string file;
        bool arcsec;
        std::string message;
    } cases[] = {
        {foreign.toStdString(), false, "it is neither a PHD2 guide log nor a tracking data file"},
        {dir.filePath("missing.txt").toStdString(), false, "Cannot read "},
        {VELMORA_SAMPLE_GUIDE_LOG, true, "does not state its pixel scale; give --arcsec-per-pixel N instead."},
    };
    for (const auto &c : cases) {
        ReportOptions options;
        options.file = c.file;
        options.arcsec = c.arcsec;
        std::string out, err;
        QCOMPARE(report(options, out, err), 1);
        QVERIFY2(err.find(c.message) != std::string::npos, err.c_str());
        QVERIFY2(out.empty(), out.c_str());
    }
}

void ReportPicturesTest::aLostReportIsAnErrorAndAFailedExit_data()
{
    QTest::addColumn<bool>("json");
    QTest::newRow("text") << false;
    QTest::newRow("json") << true;
}

void ReportPicturesTest::aLostReportIsAnErrorAndAFailedExit()
{
    QFETCH(bool, json);
    ReportOptions options;
    options.file = VELMORA_SAMPLE_GUIDE_LOG;
    options.json = json;
    std::FILE *full = std::fopen("/dev/full", "w"); // every write fails: no space left
    QVERIFY(full);
    std::FILE *e = std::tmpfile();
    const int status = runReport(options, full, e);
    std::fclose(full);
    std::string err;
    std::rewind(e);
    for (int c; (c = std::fgetc(e)) != EOF;)
        err += char(c);
    std::fclose(e);
    QCOMPARE(status, 1);
    QVERIFY2(err.find("velmora: the report could not be written: No space left on device") != std::string::npos,
             err.c_str());
}

void ReportPicturesTest::picturesOnAFullDiskAreAnErrorAndLeaveNoCutFile()
{
    test::FullFolder folder;
    VELMORA_REQUIRE_FULL_FOLDER(folder);
    ReportOptions options;
    options.file = VELMORA_SAMPLE_GUIDE_LOG;
    options.outDir = QFileInfo(folder.path("x.png")).path().toStdString();
    std::string out, err;
    QCOMPARE(report(options, out, err), 1);
    QVERIFY2(err.find("velmora: Cannot write ") != std::string::npos, err.c_str());
    QVERIFY2(err.find("x.png: No space left on device") != std::string::npos, err.c_str());
    QVERIFY2(out.find("Wrote") == std::string::npos, out.c_str());
    QVERIFY2(out.find("Samples    317\n") != std::string::npos, out.c_str()); // the numbers still came
    QCOMPARE(folder.names(), QStringList()); // neither picture, not even cut short
}

void ReportPicturesTest::heightsReadAsShortNumbers()
{
    const std::pair<double, double> cases[] = {{1.645, 2}, {0.3, 0.4}, {2, 4}, {0.09, 0.1}, {0, 1}, {7.5, 10}, {31, 40}};
    for (const auto &[largest, height] : cases)
        QCOMPARE(pictureHeight(largest), height);
}

QTEST_MAIN(ReportPicturesTest)
#include "report_pictures_test.moc"
