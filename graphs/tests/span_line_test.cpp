// The fast line drawer against the straightforward one: the same pixels, on traces made to
// find where they could part.
#include "dash_pattern.h"
#include "graph_canvas.h"
#include "graph_figure.h"
#include "night_graph.h"
#include "pictures.h"
#include "pixel_transform.h"
#include "span_line_drawer.h"
#include "thick_line.h"

#include <QtTest>

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

using namespace velmora;
using velmora::test::firstDifference;

namespace {

struct Segment {
    QPointF from, to;
    QRgb colour;
};

/// A small fixed random source, so every run draws the same traces.
class Random {
public:
    explicit Random(std::uint64_t seed) : m_state(seed) {}
    double uniform() // [0, 1)
    {
        m_state = m_state * 6364136223846793005ull + 1442695040888963407ull;
        return double(m_state >> 11) / double(1ull << 53);
    }
    double between(double a, double b) { return a + (b - a) * uniform(); }

private:
    std::uint64_t m_state;
};

const QRgb Palette[] = {qRgb(100, 0, 100), qRgb(0, 0, 255), qRgb(0, 160, 0), qRgb(255, 0, 128)};

/// A connected trace: `count` points `dx` pixels apart from x0, ordinates scattered by
/// `spread` around the middle, the colour changing every `run` segments.
std::vector<Segment> trace(Random &random, QSize size, double x0, double dx, double spread, int count, int run)
{
    std::vector<Segment> out;
    QPointF last(x0, size.height() / 2.0);
    for (int k = 0; k < count; ++k) {
        const QPointF next(last.x() + dx, size.height() / 2.0 + random.between(-spread, spread));
        out.push_back({last, next, Palette[(k / run) % 4]});
        last = next;
    }
    return out;
}

/// Lines with no joints: anywhere in and around the picture, of any length and direction.
std::vector<Segment> scattered(Random &random, QSize size, double reach, int count)
{
    std::vector<Segment> out;
    const auto point = [&] {
        return QPointF(random.between(-reach, size.width() + reach), random.between(-reach, size.height() + reach));
    };
    for (int k = 0; k < count; ++k)
        out.push_back({point(), point(), Palette[k % 3]});
    return out;
}

struct Drawn {
    QImage image;
    QRect changed;
};

Drawn reference(QSize size, const std::vector<Segment> &segments)
{
    Drawn d{QImage(size, QImage::Format_RGB32), {}};
    d.image.fill(Qt::white);
    for (const Segment &s : segments)
        d.changed |= drawThickLine(d.image, s.from, s.to, s.colour);
    return d;
}

Drawn fast(QSize size, const std::vector<Segment> &segments)
{
    Drawn d{QImage(size, QImage::Format_RGB32), {}};
    d.image.fill(Qt::white);
    SpanLineDrawer drawer(d.image);
    for (const Segment &s : segments)
        drawer.line(s.from, s.to, s.colour);
    d.changed = drawer.flush();
    return d;
}

/// A canvas that keeps no operations, so a redraw may stop at the right edge as it does in
/// the running program.
struct PlainCanvas : GraphCanvas {
    explicit PlainCanvas(QSize size, bool night = false) : GraphCanvas(Qt::white, Qt::black, QFont())
    {
        keepOperations(false);
        resize(size);
        if (night) {
            setColours(Qt::white, Qt::black, true);
            clear();
        }
    }
    ~PlainCanvas() override { keepOperations(true); }
};

} // namespace

class SpanLineTest : public QObject {
    Q_OBJECT

private slots:
    void samePixelsAsTheReference_data()
    {
        QTest::addColumn<int>("width");
        QTest::addColumn<int>("height");
        QTest::addColumn<int>("kind"); // 0: a trace, 1: scattered lines
        QTest::addColumn<double>("dx");
        QTest::addColumn<double>("spread");
        QTest::addColumn<int>("count");
        QTest::addColumn<int>("run");

        // Tiny scales: many segments per pixel column, steep jumps within a column.
        QTest::newRow("many per column, wild") << 792 << 240 << 0 << 0.0528 << 200.0 << 15000 << 4000;
        QTest::newRow("many per column, calm") << 792 << 240 << 0 << 0.0528 << 3.0 << 15000 << 4000;
        // Leftwards, and a column a step both ways: spans next to spans of the same colour,
        // which share pixels with the span before.
        QTest::newRow("many per column, leftwards") << 792 << 240 << 0 << -0.0528 << 200.0 << 15000 << 700;
        QTest::newRow("a column a step, rightwards") << 300 << 120 << 0 << 1.0 << 80.0 << 300 << 37;
        QTest::newRow("a column a step, leftwards") << 300 << 120 << 0 << -1.0 << 80.0 << 300 << 37;
        QTest::newRow("colour changes inside one column") << 200 << 100 << 0 << 0.07 << 40.0 << 3000 << 1;
        QTest::newRow("colour every third segment") << 200 << 100 << 0 << 0.3 << 20.0 << 3000 << 3;
        // Huge scales: long and shallow segments, ordinates far outside the picture.
        QTest::newRow("long shallow segments") << 300 << 100 << 0 << 37.0 << 4.0 << 12 << 2;
        QTest::newRow("leaving the picture") << 300 << 100 << 0 << 2.6 << 400.0 << 200 << 5;
        QTest::newRow("far off ends") << 300 << 100 << 0 << 9.0 << 1e12 << 60 << 7;
        QTest::newRow("single pixel picture") << 1 << 1 << 0 << 0.4 << 3.0 << 40 << 2;
        QTest::newRow("scattered, inside") << 120 << 80 << 1 << 0.0 << 0.0 << 400 << 1;
        QTest::newRow("scattered, around the edges") << 120 << 80 << 1 << 50.0 << 0.0 << 400 << 1;
        QTest::newRow("scattered, far around") << 120 << 80 << 1 << 1e7 << 0.0 << 200 << 1;
    }

    void samePixelsAsTheReference()
    {
        QFETCH(int, width);
        QFETCH(int, height);
        QFETCH(int, kind);
        QFETCH(double, dx);
        QFETCH(double, spread);
        QFETCH(int, count);
        QFETCH(int, run);
        const QSize size(width, height);
        Random random(std::uint64_t(count) * 7919 + std::uint64_t(run));
        const std::vector<Segment> segments = kind == 0 ? trace(random, size, dx < 0 ? width + 2.5 : -2.5, dx, spread, count, run)
                                                        : scattered(random, size, dx, count);
        const Drawn expected = reference(size, segments);
        const Drawn actual = fast(size, segments);
        QVERIFY2(actual.image == expected.image, qPrintable(firstDifference(actual.image, expected.image)));
        QCOMPARE(actual.changed, expected.changed);
    }

    void backwardsLevelAndPointLines()
    {
        const QSize size(40, 30);
        const double nan = std::numeric_limits<double>::quiet_NaN();
        const std::vector<Segment> segments{
            {QPointF(30.2, 5.9), QPointF(3.1, 25.4), Palette[0]}, // leftwards and down
            {QPointF(3.1, 25.4), QPointF(35.5, 2.2), Palette[1]}, // rightwards and up
            {QPointF(38.0, 12.5), QPointF(1.0, 12.9), Palette[2]}, // level, leftwards
            {QPointF(20.5, 20.5), QPointF(20.7, 20.1), Palette[3]}, // one pixel
            {QPointF(10, 0), QPointF(10, 29.99), Palette[0]},      // upright
            {QPointF(nan, 3), QPointF(10, 10), Palette[1]},         // not drawn
            {QPointF(-1.5, -1.5), QPointF(41.9, 31.9), Palette[2]}, // corner to corner, on the reach
        };
        const Drawn expected = reference(size, segments);
        const Drawn actual = fast(size, segments);
        QVERIFY2(actual.image == expected.image, qPrintable(firstDifference(actual.image, expected.image)));
        QCOMPARE(actual.changed, expected.changed);
    }

    /// The pixel a point lies in, worked out without a division, against toPixels floored:
    /// on abscissas and ordinates that land exactly on pixel edges and just beside them,
    /// and on tiny, huge and invalid values, on usual and odd scales.
    void pixelsWithoutDivisionMatchToPixels_data()
    {
        QTest::addColumn<float>("left");
        QTest::addColumn<float>("top");
        QTest::addColumn<float>("width");
        QTest::addColumn<float>("height");
        QTest::addColumn<int>("pixelWidth");
        QTest::addColumn<int>("pixelHeight");
        QTest::newRow("whole table") << 0.0f << 2.0f << 15000.0f << -4.0f << 792 << 240;
        QTest::newRow("start-up scale") << 0.0f << 2.0f << 300.0f << -4.0f << 792 << 240;
        QTest::newRow("latest rows") << 14700.0f << 2.0f << 300.0f << -4.0f << 792 << 240;
        // Scales where a multiplication by the factor alone would put some points in the
        // pixel beside the one toPixels gives.
        QTest::newRow("a thousand abscissas on 1003 pixels") << 0.0f << 2.0f << 1000.0f << -4.0f << 1003 << 240;
        QTest::newRow("height .3 on 120 pixels") << 0.0f << 0.3f << 300.0f << -0.6f << 792 << 120;
        QTest::newRow("height .1 on 300 pixels") << 0.0f << 0.1f << 300.0f << -0.2f << 792 << 300;
        // An abscissa lands exactly on the reach's right edge (51 on 100 pixels for 50).
        QTest::newRow("two pixels an abscissa") << 0.0f << 2.0f << 50.0f << -4.0f << 100 << 240;
        QTest::newRow("fractional start, fine height") << 3.5f << 0.01f << 896.5f << -0.02f << 1003 << 317;
        QTest::newRow("coarse height") << 14700.0f << 1e6f << 300.0f << -2e6f << 792 << 240;
        QTest::newRow("tiny height") << 0.0f << 1e-6f << 1.0f << -2e-6f << 640 << 480;
        QTest::newRow("upside down") << 0.0f << 0.0f << 7.0f << 3.0f << 13 << 11;
        QTest::newRow("no width") << 10.0f << 2.0f << 0.0f << -4.0f << 792 << 240;
        QTest::newRow("one pixel") << 0.0f << 1.0f << 1.0f << -2.0f << 1 << 1;
    }

    void pixelsWithoutDivisionMatchToPixels()
    {
        QFETCH(float, left);
        QFETCH(float, top);
        QFETCH(float, width);
        QFETCH(float, height);
        QFETCH(int, pixelWidth);
        QFETCH(int, pixelHeight);
        PixelTransform transform;
        transform.rescale({left, top, width, height}, pixelWidth, pixelHeight);

        // Values landing on each pixel edge as near as a float gets, and their neighbours.
        const auto edges = [](float origin, float extent, int pixels) {
            std::vector<float> values;
            for (int n = -3; n <= pixels + 3; ++n) {
                const float v = float(double(origin) + double(n) * extent / pixels);
                values.insert(values.end(), {std::nextafter(v, -INFINITY), v, std::nextafter(v, INFINITY)});
            }
            return values;
        };
        std::vector<float> xs = edges(left, width, pixelWidth), ys = edges(top, height, pixelHeight);
        for (int k = 0; k <= 16000; ++k)
            xs.push_back(float(k));
        Random random(std::uint64_t(pixelWidth) * 31 + std::uint64_t(pixelHeight));
        for (int k = 0; k < 2000; ++k)
            ys.push_back(float(double(top) + double(height) * random.between(-0.1, 1.1)));
        const float odd[] = {0.0f, -0.0f, 1e-30f, -1e-30f, 1e-40f, -1e-40f, 3e38f, -3e38f, INFINITY, -INFINITY, NAN};
        xs.insert(xs.end(), std::begin(odd), std::end(odd));
        ys.insert(ys.end(), std::begin(odd), std::end(odd));

        int inReach = 0;
        QString firstMismatch;
        const auto check = [&](float x, float y) {
            const PixelPoint fast = transform.pixel(x, y), exact = transform.pixelOf(transform.toPixels(x, y));
            const bool same = fast.inReach == exact.inReach && (!exact.inReach || (fast.x == exact.x && fast.y == exact.y));
            if (!same && firstMismatch.isEmpty())
                firstMismatch = QString("(%1, %2): pixel (%3, %4, %5) instead of (%6, %7, %8)")
                                    .arg(x, 0, 'g', 9).arg(y, 0, 'g', 9)
                                    .arg(fast.x).arg(fast.y).arg(fast.inReach).arg(exact.x).arg(exact.y).arg(exact.inReach);
            inReach += exact.inReach;
        };
        for (std::size_t k = 0; k < xs.size(); ++k)
            check(xs[k], ys[k % ys.size()]);
        for (const float y : ys)
            for (const float x : {xs[0], xs[xs.size() / 3], left + width / 2, std::nextafter(left, INFINITY)})
                check(x, y);
        QVERIFY2(firstMismatch.isEmpty(), qPrintable(firstMismatch));
        QVERIFY(inReach > 100 || !(width > 0)); // many points landed in the picture
    }

    /// A whole redraw on the canvas, which writes pending spans before texts and minute ticks
    /// and stops at the right edge, against every operation replayed with the reference; at
    /// night, in the night's reds, the third sequence's dashes cut by the same pattern.
    void canvasRedrawMatchesTheReplayedOperations_data()
    {
        QTest::addColumn<double>("graphWidth");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("start");
        QTest::addColumn<bool>("night");
        QTest::newRow("whole table") << 15000.0 << 2.0 << 1.0 << false;
        QTest::newRow("start-up scale") << 300.0 << 2.0 << 1.0 << false;
        QTest::newRow("latest rows") << 15000.0 << 2.0 << 14700.0 << false;
        QTest::newRow("fine height") << 2000.0 << 0.01 << 1.0 << false;
        QTest::newRow("coarse height, fractional start") << 900.0 << 1e6 << 3.5 << false;
        QTest::newRow("night, whole table") << 15000.0 << 2.0 << 1.0 << true;
        QTest::newRow("night, start-up scale") << 300.0 << 2.0 << 1.0 << true;
        QTest::newRow("night, third sequence on screen") << 700.0 << 2.0 << 1300.0 << true;
        QTest::newRow("night, fine height") << 2000.0 << 0.01 << 1.0 << true;
    }

    void canvasRedrawMatchesTheReplayedOperations()
    {
        QFETCH(double, graphWidth);
        QFETCH(double, height);
        QFETCH(double, start);
        QFETCH(bool, night);
        SampleTable table;
        Random random(5);
        for (int r = 1; r <= SampleTable::Rows; ++r) {
            const double jump = random.uniform() < 0.01 ? random.between(-40, 40) : 0;
            table.set(r, SampleTable::XError, float(std::sin(r * 0.05) + random.between(-0.6, 0.6) + jump));
            table.set(r, SampleTable::Sequence, float(1 + r / 700 + (r % 97 == 0)));
            table.set(r, SampleTable::MinuteMark, r % 300 == 0 ? float(r / 300) : 0.0f);
        }
        const GraphScale settings{graphWidth, height, start};
        const QSize size(792, 240);

        PlainCanvas canvas(size, night);
        canvas.setScale(setUpScale(settings));
        drawStoredRows(canvas, table, Graph::X, start, SampleTable::Rows);

        RecordingSurface ops;
        ops.setScale(setUpScale(settings));
        drawStoredRows(ops, table, Graph::X, start, SampleTable::Rows);
        QImage expected(size, QImage::Format_RGB32);
        expected.fill(Qt::white);
        DashPattern dashes;
        int dashedLines = 0;
        for (const DrawOp &op : ops.ops) {
            const LineStyle style = night ? nightLineStyle(op.colour) : LineStyle{op.colour};
            const QRgb pixel = qRgb(style.colour.r, style.colour.g, style.colour.b);
            const QPointF from = canvas.toPixels(op.x1, op.y1), to = canvas.toPixels(op.x2, op.y2);
            if (!style.dashed) {
                drawThickLine(expected, from, to, pixel);
                continue;
            }
            ++dashedLines;
            dashes.line(from, to, QRectF(expected.rect()).adjusted(-4, -4, 4, 4),
                        [&](QPointF a, QPointF b) { drawThickLine(expected, a, b, pixel); });
        }
        QCOMPARE(dashedLines > 0, night); // by day nothing is dashed; at night the third sequence

        QImage blank(size, QImage::Format_RGB32);
        blank.fill(Qt::white);
        QVERIFY(expected != blank); // something was drawn
        QVERIFY2(canvas.image() == expected, qPrintable(firstDifference(canvas.image(), expected)));
    }

    /// A curve drawn a bit at a time carries the dash pattern on: the same dashes as the whole
    /// line at once, dashes of 11 pixels (8 along the line, widened by the brush) and gaps of
    /// 4, and a far-off end costs no long walk and changes nothing on screen.
    void dashesRunOnAlongACurve()
    {
        const QSize size(300, 40);
        const QRectF area = QRectF(QRect(QPoint(), size)).adjusted(-4, -4, 4, 4);
        const QRgb red = qRgb(176, 0, 0);
        const auto draw = [&](const std::vector<std::pair<QPointF, QPointF>> &lines) {
            QImage image(size, QImage::Format_RGB32);
            image.fill(Qt::black);
            SpanLineDrawer drawer(image);
            DashPattern dashes;
            for (const auto &[from, to] : lines)
                dashes.line(from, to, area, [&](QPointF a, QPointF b) { drawer.line(a, b, red); });
            drawer.flush();
            return image;
        };
        // Beyond the right edge, so that the picture's last dash is whole.
        const QImage whole = draw({{QPointF(0.5, 10.5), QPointF(320.5, 10.5)}});
        std::vector<std::pair<QPointF, QPointF>> bits;
        for (int k = 0; k < 3200; ++k)
            bits.push_back({QPointF(0.5 + k * 0.1, 10.5), QPointF(0.5 + (k + 1) * 0.1, 10.5)});
        QVERIFY2(draw(bits) == whole, qPrintable(firstDifference(draw(bits), whole)));
        QCOMPARE(draw({{QPointF(0.5, 10.5), QPointF(1e12, 10.5)}}), whole);

        QString pattern, expected;
        for (int x = 0; x < size.width(); ++x) {
            pattern += whole.pixel(x, 10) == red ? '-' : ' ';
            expected += (x + 1) % 15 < 11 ? '-' : ' ';
        }
        QCOMPARE(pattern, expected);

        // A line that does not go on from the last one starts the pattern afresh.
        const QImage twice = draw({{QPointF(0.5, 10.5), QPointF(5.5, 10.5)}, {QPointF(0.5, 30.5), QPointF(320.5, 30.5)}});
        for (int x = 0; x < size.width(); ++x)
            QCOMPARE(twice.pixel(x, 30), whole.pixel(x, 10));
    }
};

QTEST_MAIN(SpanLineTest)
#include "span_line_test.moc"
