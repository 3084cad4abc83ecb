/*
 * Tests the night report from two sides. Some cases call runReport through the report() helper and
 * look at its exit status, its two output streams and the picture files it leaves. Others read a
 * log with nightsOf(), build a Chart with errorChart() and check it twice: as data (texts, shapes,
 * markers) and as the pixels that chartImage() draws from it. Pixel checks find an element by its
 * ink's colour within a box given in chart units, which partOf() turns into picture pixels. Each
 * test reads its log anew, so the tests share no state and may run in any order.
 */
#include "chart.h"
#include "full_folder.h"
#include "guide_log_sections.h"
#include "pictures.h"
#include "report_pictures.h"
#include "report_svg.h"
#include "run_report.h"

#include <QGuiApplication>
#include <QImage>
#include <QJsonDocument>
#include <QJsonObject>
#include <QTemporaryDir>
#include <QTest>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <set>
#include <sstream>

using namespace velmora;
using test::pixelsOf;

namespace {

/// Runs the report with its output going to two temporary files; returns the exit status.
int report(const ReportOptions &options, std::string &out, std::string &err)
{
    std::FILE *o = std::tmpfile();
    std::FILE *e = std::tmpfile();
    const int status = runReport(options, o, e);
    // Both streams are read back the same way: rewound, since the run left the position at the
    // end, then copied byte by byte and closed, which also deletes the temporary file. The target
    // text is cleared first so that a string used twice holds just the latest run.
    for (auto [file, text] : {std::pair{o, &out}, std::pair{e, &err}}) {
        std::rewind(file);
        text->clear();
        // The byte is kept in an int so that EOF stays distinct from a byte of value 0xFF.
        for (int c; (c = std::fgetc(file)) != EOF;)
            *text += char(c);
        std::fclose(file);
    }
    return status;
}

// Reads a log without runReport: the whole file goes to the SectionReader in one feed, between
// beginFile and endFile, and the nights are taken after that. A path that cannot be opened feeds
// an empty text, so callers index with at(), which throws if a night is not there instead of
// reading past the end.
std::vector<NightFigures> nightsOf(const char *path, GuideLogAxes axes = GuideLogAxes::Camera)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    SectionReader reader(axes, {});
    reader.beginFile(path);
    reader.feed(text.str());
    reader.endFile();
    return reader.takeNights();
}

QRgb rgbOf(Ink ink) { return QRgb(dayColour(ink)); }

/// The part of a chart's picture (drawn at `scale`, no caption) that a box of the chart covers.
QImage partOf(const QImage &image, const QRectF &box, int scale = 2)
{
    // Chart units become pixels by the scale, and toAlignedRect then widens to whole pixels so
    // that no edge is lost. At scale 2 a box from x 10.3, 4 wide, spans 20.6 to 28.6 and is cut
    // out as pixels 20 up to 29.
    const QRectF pixels(box.x() * scale, box.y() * scale, box.width() * scale, box.height() * scale);
    return image.copy(pixels.toAlignedRect());
}

// Picks the shapes of one type out of the chart's variant list. They are copies in the chart's own
// order, so a test may speak of the first or last one.
template <typename Shape> std::vector<Shape> shapesOf(const Chart &chart)
{
    std::vector<Shape> found;
    for (const ChartShape &shape : chart.shapes)
        if (const Shape *s = std::get_if<Shape>(&shape))
            found.push_back(*s);
    return found;
}

/// The chart's text that reads `words`, when it has one.
std::optional<ChartText> textOf(const Chart &chart, const std::string &words)
{
    // The words must match in full, so "X error" does not find the axis title "X error (px)". Of
    // several equal texts the first is given.
    for (const ChartText &t : chart.texts)
        if (t.words == words)
            return t;
    return std::nullopt;
}

} // namespace

// Qt Test runs each private slot as a test, except that a slot ending in _data fills the table of
// rows for its namesake, which then runs once per row.
class ReportPicturesTest : public QObject {
    Q_OBJECT

private slots:
    void writesBothPicturesOfTheSampleLog();
    void noTextLiesOnTheCurve_data();
    void noTextLiesOnTheCurve();
    void everyTextLiesInsideThePicture();
    void axisTitlesLegendAndTicksAreDrawn();
    void aStopInGuidingIsAShadedGap();
    void eventsAreMarkedUnderTheTimeAxis();
    void textsFollowTheAxes();
    void aTrackingDataFileRunsFromItsFirstRow();
    void theSvgAndThePngDrawTheSameChart();
    void jsonGoesAloneToTheOutput();
    void problemsAreToldAndFail();
    void aLostReportIsAnErrorAndAFailedExit_data();
    void aLostReportIsAnErrorAndAFailedExit();
    void picturesOnAFullDiskAreAnErrorAndLeaveNoCutFile();
};

void ReportPicturesTest::writesBothPicturesOfTheSampleLog()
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

    // Each picture must show its own curve and not one pixel of the other's colour, so swapped
    // files or both curves in one picture fail here.
    for (const auto &[name, curve, other] : {std::tuple{"night/x.png", Ink::CurveA, Ink::CurveB},
                                             std::tuple{"night/y.png", Ink::CurveB, Ink::CurveA}}) {
        const QImage image(dir.filePath(name));
        QVERIFY2(!image.isNull(), name);
        // Twice the chart's units, under the caption band.
        QCOMPARE(image.width(), 880);
        // The chart is 440 by 320 units. At two pixels a unit that gives 880 across, and the
        // caption band adds its own height, doubled as well, above the chart.
        QCOMPARE(image.height(), int(2 * (320 + CaptionBand)));
        QVERIFY2(pixelsOf(image, rgbOf(curve)) > 200, name);
        QCOMPARE(pixelsOf(image, rgbOf(other)), 0);
        QVERIFY2(pixelsOf(image, rgbOf(Ink::Grid)) > 0, name);
        // The caption names the axis, the unit and the figures.
        QVERIFY(pixelsOf(image.copy(0, 0, image.width(), int(2 * CaptionBand)), rgbOf(Ink::Title), 40) > 50);
    }
}

void ReportPicturesTest::noTextLiesOnTheCurve_data()
{
    QTest::addColumn<QString>("log");
    QTest::addColumn<int>("night");
    // The number is the night's index in the log. The multi-section log is used twice because its
    // two nights give different curves and time ranges for the texts to keep clear of.
    QTest::newRow("sample") << QStringLiteral(VELMORA_SAMPLE_GUIDE_LOG) << 0;
    QTest::newRow("multi, first night") << QStringLiteral(VELMORA_MULTI_SECTION_LOG) << 0;
    QTest::newRow("multi, second night") << QStringLiteral(VELMORA_MULTI_SECTION_LOG) << 1;
}

void ReportPicturesTest::noTextLiesOnTheCurve()
{
    QFETCH(QString, log);
    QFETCH(int, night);
    const std::vector<NightFigures> nights = nightsOf(qPrintable(log));
    for (const PictureAxis axis : {PictureAxis::A, PictureAxis::B}) {
        const Chart chart = errorChart(nights.at(std::size_t(night)), FigureNames{}, axis, "night");
        const QImage image = chartImage(chart);
        const QRgb curve = rgbOf(axis == PictureAxis::A ? Ink::CurveA : Ink::CurveB);
        // Proves that the curve was drawn in this colour at all. Without it, the zero counts
        // further down would also pass on a picture with no curve.
        QVERIFY(pixelsOf(image, curve, 30) > 100);
        const std::vector<ChartText> texts = chart.texts;
        // Guards the loop below, which would check nothing on a chart without texts.
        QVERIFY(texts.size() > 10);
        for (const ChartText &t : texts) {
            const QRectF box = chartTextBox(t);
            QVERIFY2(!box.intersects(QRectF(chart.plot.x, chart.plot.y, chart.plot.width, chart.plot.height)),
                     t.words.c_str());
            QVERIFY2(QRectF(0, 0, chart.width, chart.height).contains(box), t.words.c_str());
            // The legend's swatch of the curve lies beside its words, not under them.
            QVERIFY2(pixelsOf(partOf(image, box), curve, 30) == 0, t.words.c_str());
        }
    }
}

void ReportPicturesTest::everyTextLiesInsideThePicture()
{
    // Ten seconds of guiding with ticks at both its ends, and no stop: nothing to shade.
    NightFigures night;
    // The night is built by hand, so its ends are known exactly: one section from second 2 to
    // second 12, with a sample at each whole second, eleven in all. The curve therefore fills the
    // section from end to end.
    night.sections.push_back(SectionFigures{});
    night.sections[0].start = 2;
    night.sections[0].end = 12;
    for (int k = 2; k <= 12; ++k)
        night.curve.add(k, 0.1f * float(k % 3), -0.2f, 1);
    const Chart chart = errorChart(night, FigureNames{}, PictureAxis::A, "night");
    for (const ChartText &t : chart.texts)
        QVERIFY2(QRectF(0, 0, chart.width, chart.height).contains(chartTextBox(t)), t.words.c_str());
    // The section starts at second 2 and a tick stands right there, so its label is centred near
    // the plot's edge, where a text is likeliest to stick out of the picture. The legend names the
    // shading only when there is some, hence no "not guiding".
    QVERIFY(textOf(chart, "00:00:02").has_value());
    QVERIFY(!textOf(chart, "not guiding").has_value());
}

void ReportPicturesTest::axisTitlesLegendAndTicksAreDrawn()
{
    const std::vector<NightFigures> nights = nightsOf(VELMORA_SAMPLE_GUIDE_LOG);
    const Chart chart = errorChart(nights.at(0), FigureNames{}, PictureAxis::A, "night");
    const QImage image = chartImage(chart);
    // Each text is checked twice: the chart must hold it, and its box in the picture must show
    // enough pixels of its ink. The second check catches words that are in the list but were not
    // drawn, or were drawn elsewhere.
    for (const std::string words : {"Time (log clock)", "X error (px)", "X error", "not guiding", "alert level \u00b10.5"}) {
        const std::optional<ChartText> text = textOf(chart, words);
        QVERIFY2(text.has_value(), words.c_str());
        const QImage part = partOf(image, chartTextBox(*text));
        QVERIFY2(pixelsOf(part, rgbOf(text->ink), 60) > 20, words.c_str());
    }
    // Times of day under the axis, several of them.
    int ticks = 0;
    // A tick label is known by its place below the plot and a colon as third character, as in
    // "00:00:02". The length is tested first, so that words[2] is not read from a shorter text.
    // Each match adds 1, as true counts as 1.
    for (const ChartText &t : chart.texts)
        ticks += t.at.y > chart.plot.y + chart.plot.height && t.words.size() >= 5 && t.words[2] == ':';
    QVERIFY(ticks >= 3);
}

void ReportPicturesTest::aStopInGuidingIsAShadedGap()
{
    // The first night: a section in the evening, the next after midnight.
    const std::vector<NightFigures> nights = nightsOf(VELMORA_MULTI_SECTION_LOG);
    const Chart chart = errorChart(nights.at(0), FigureNames{}, PictureAxis::B, "night");
    const QImage image = chartImage(chart);
    // Keeps the shaded rectangles that start at the top of the plot. One in the same ink that
    // starts elsewhere, such as a swatch in the legend, is not a stop in guiding.
    const std::vector<ChartRect> gaps = [&] {
        std::vector<ChartRect> found;
        for (const ChartRect &r : shapesOf<ChartRect>(chart))
            if (r.ink == Ink::Gap && r.y == chart.plot.y)
                found.push_back(r);
        return found;
    }();
    // The calibration before the first section, and the four hours between the two sections,
    // squeezed to a break in the time axis so that the two sections show wide.
    QCOMPARE(gaps.size(), std::size_t(2));
    // The last gap is the long one between the two sections, as the calibration's comes first. To
    // scale, four hours would take up much of the axis, so a width under 40 units shows that it
    // was squeezed, and at least 10 that it can still be seen.
    const ChartRect &gap = gaps.back();
    QVERIFY(gap.width >= 10 && gap.width < 40);
    // Counts the slanted strokes that mark the break: lines in the axis ink whose ends differ in x
    // and both lie strictly inside the gap. Upright ticks fail the first condition, and the axis
    // line itself, reaching beyond the gap, fails the others.
    int slants = 0;
    for (const ChartLine &l : shapesOf<ChartLine>(chart))
        slants += l.ink == Ink::Axis && l.from.x != l.to.x && l.from.x > gap.x && l.to.x < gap.x + gap.width;
    QCOMPARE(slants, 4);
    // Its middle: shaded the plot's height, and no curve crosses it.
    const QImage middle = partOf(image, QRectF(gap.x + gap.width / 2 - 2, gap.y + 2, 4, gap.height - 4));
    QCOMPARE(pixelsOf(middle, rgbOf(Ink::CurveB), 30), 0);
    // More than half is asked for, not all, because other ink may cross the shading.
    QVERIFY(pixelsOf(middle, rgbOf(Ink::Gap)) > middle.width() * middle.height() / 2);
    // The curve breaks there.
    const std::vector<ChartPath> paths = shapesOf<ChartPath>(chart);
    // The curve is still one path. Its break shows as separate runs within that path, so a single
    // run would mean a line drawn straight across the gap.
    QCOMPARE(paths.size(), std::size_t(1));
    QVERIFY(paths.front().runs.size() >= 2);
}

void ReportPicturesTest::eventsAreMarkedUnderTheTimeAxis()
{
    const std::vector<NightFigures> nights = nightsOf(VELMORA_MULTI_SECTION_LOG);
    const Chart chart = errorChart(nights.at(0), FigureNames{}, PictureAxis::A, "night");
    const QImage image = chartImage(chart);
    const double below = chart.plot.y + chart.plot.height;
    std::size_t events = 0;
    // The expected number comes from the night's figures, not from the chart, so an event that the
    // chart drops or draws twice makes the counts differ.
    for (const SectionFigures &s : nights.at(0).sections)
        events += s.events.size();
    std::set<Ink> kinds;
    std::size_t onStrip = 0;
    // Markers on the strip carry a tip and those in the legend have none, which is how the two are
    // told apart. The ink stands for the kind of event, so the set ends up holding one entry per
    // kind.
    for (const ChartMarker &m : chart.markers) {
        if (m.tip.empty())
            continue; // the legend's
        ++onStrip;
        kinds.insert(m.ink);
        QVERIFY2(m.at.y - 5 > below, m.tip.c_str());
    }
    QCOMPARE(onStrip, events);
    QVERIFY(events >= 8); // calibration, dithers, settling, the pause
    // Each kind shows under the axis in its colour (close ones stack in lanes, so a cluster
    // of several shows each kind), and has its words in the legend.
    const QImage strip = partOf(image, QRectF(chart.plot.x, below + 4, chart.plot.width, 32));
    // Looks for each kind's colour in the strip that starts 4 units below the plot. A marker
    // hidden wholly behind others would be in the chart's list and yet fail here.
    for (const Ink ink : kinds)
        QVERIFY2(pixelsOf(strip, rgbOf(ink), 30) > 20, qPrintable(QString::number(int(ink))));
    QCOMPARE(kinds.size(), std::size_t(5));
    for (const char *words : {"star lost", "dither", "settling", "pause/resume", "calibration"})
        QVERIFY2(textOf(chart, words).has_value(), words);
}

void ReportPicturesTest::textsFollowTheAxes()
{
    QTemporaryDir dir;
    ReportOptions options;
    options.file = VELMORA_MULTI_SECTION_LOG;
    options.axes = GuideLogAxes::RaDec;
    options.outDir = dir.path().toStdString();
    std::string out, err;
    QCOMPARE(report(options, out, err), 0);
    // The files keep the names x.png and y.png whatever the axes are; just the texts inside follow
    // them.
    QVERIFY(!QImage(dir.filePath("x.png")).isNull());

    const std::vector<NightFigures> nights = nightsOf(VELMORA_MULTI_SECTION_LOG, GuideLogAxes::RaDec);
    const FigureNames names = FigureNames::of(GuideLogAxes::RaDec, true);
    // Both nights are joined into one chart here, so the names are also checked on a chart of more
    // than one night.
    const Chart ra = errorChart(joinedNights(nights), names, PictureAxis::A, "nights");
    const Chart dec = errorChart(joinedNights(nights), names, PictureAxis::B, "nights");
    QVERIFY(textOf(ra, "RA error (arcsec)").has_value());
    QVERIFY(textOf(ra, "RA error").has_value());
    QVERIFY(textOf(dec, "Dec error (arcsec)").has_value());
    // Finds a camera axis name left over in any text, such as "X error" among the RA and Dec
    // words. The blank after the letter keeps other words with a capital X or Y from matching.
    for (const Chart *chart : {&ra, &dec})
        for (const ChartText &t : chart->texts)
            QVERIFY2(t.words.find("X ") == std::string::npos && t.words.find("Y ") == std::string::npos, t.words.c_str());
    // rfind from position 0 can match only at the start, so a result of 0 means that the caption
    // begins with these words.
    QCOMPARE(chartCaption(names, PictureAxis::B, nights.at(0).b).rfind("Dec error, arcseconds: rms ", 0), std::size_t(0));
}

void ReportPicturesTest::aTrackingDataFileRunsFromItsFirstRow()
{
    QTemporaryDir dir;
    ReportOptions options;
    options.file = VELMORA_TRACKING_DATA_FILE;
    options.outDir = dir.path().toStdString();
    std::string out, err;
    QCOMPARE(report(options, out, err), 0);
    QVERIFY2(out.find("Wrote ") != std::string::npos, out.c_str());
    const QImage image(dir.filePath("x.png"));
    QVERIFY(!image.isNull());
    // The file alone would not prove much, as an empty chart is also a valid picture. Pixels in
    // the curve's colour show that the rows of the file became samples.
    QVERIFY(pixelsOf(image, rgbOf(Ink::CurveA), 30) > 20);
}

void ReportPicturesTest::theSvgAndThePngDrawTheSameChart()
{
    // The page's picture and the PNG come from one chart: the same texts in the same places.
    const std::vector<NightFigures> nights = nightsOf(VELMORA_MULTI_SECTION_LOG);
    // The title must be put together as errorPictureSvg does it, from the night's date, or the two
    // SVG texts below would differ in that alone.
    const Chart chart = errorChart(nights.at(0), FigureNames{}, PictureAxis::A, "night of " + nights.at(0).date);
    const std::string svg = errorPictureSvg(nights.at(0), FigureNames{}, PictureAxis::A);
    QCOMPARE(svg, svgOf(chart));
    for (const ChartText &t : chart.texts)
        QVERIFY2(svg.find(">" + htmlEscaped(t.words) + "</text>") != std::string::npos, t.words.c_str());
    // Drawn twice, the same picture.
    const QString difference = test::firstDifference(chartImage(chart), chartImage(chart));
    QVERIFY2(difference.isEmpty(), qPrintable(difference));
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
    // The whole output is parsed, so a single line of other text before or after the object is a
    // parse error. What the run has to say about the log must come on the error stream, as checked
    // last.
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

    // One case for each stage that can fail: a file that opens but is of another kind, a file that
    // is not there, and a good log asked for arcseconds without a scale to convert by. Each must
    // exit with 1, give its reason on the error stream and leave the output empty.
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
    // Stdio may hold a short report in its buffer, where the write error appears only on flushing.
    // A status of 1 thus needs the run to flush and check before it returns; the fclose below
    // comes too late to change it.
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
    // The report takes a folder, while the helper gives paths of files in it, so the folder is
    // taken from the path of a file that need not exist.
    options.outDir = QFileInfo(folder.path("x.png")).path().toStdString();
    std::string out, err;
    // The numbers and the pictures fail separately: the text report still reaches the output in
    // full, but the lost pictures alone make the exit status 1.
    QCOMPARE(report(options, out, err), 1);
    QVERIFY2(err.find("velmora: Cannot write ") != std::string::npos, err.c_str());
    QVERIFY2(err.find("x.png: No space left on device") != std::string::npos, err.c_str());
    QVERIFY2(out.find("Wrote") == std::string::npos, out.c_str());
    QVERIFY2(out.find("Samples    317\n") != std::string::npos, out.c_str()); // the numbers still came
    QCOMPARE(folder.names(), QStringList()); // neither picture, not even cut short
}

// Supplies main() with the application object that drawing text needs. The moc include after it is
// required because the Q_OBJECT class is declared in this source file and not in a header.
QTEST_MAIN(ReportPicturesTest)
#include "report_pictures_test.moc"
