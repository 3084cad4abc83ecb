#include "graph_canvas.h"
#include "graph_figure.h"
#include "night_graph.h"
#include "pictures.h"
#include "thick_line.h"

#include <QtTest>

#include <limits>

using namespace velmora;
using velmora::test::pixelsOf;

namespace {

const QRgb White = qRgb(255, 255, 255), Red = qRgb(255, 0, 0);

QImage blank(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(White);
    return image;
}

/// The rows (or columns) of one column (or row) that hold `colour`.
QList<int> painted(const QImage &image, int column, QRgb colour)
{
    QList<int> rows;
    for (int y = 0; y < image.height(); ++y)
        if (image.pixel(column, y) == colour)
            rows << y;
    return rows;
}

/// A canvas on white with black text.
struct Canvas : GraphCanvas {
    Canvas(int w, int h) : GraphCanvas(Qt::white, Qt::black, QFont())
    {
        keepOperations(true);
        resize(QSize(w, h));
    }
};

} // namespace

class GraphCanvasTest : public QObject {
    Q_OBJECT

private slots:
    void linesAreThreePixelsWideAtAnySlope()
    {
        QImage image = blank(40, 20);
        const QRect changed = drawThickLine(image, QPointF(5.5, 10.5), QPointF(30.5, 10.5), Red);
        QCOMPARE(painted(image, 15, Red), (QList<int>{9, 10, 11}));
        QCOMPARE(painted(image, 4, Red), (QList<int>{9, 10, 11})); // the end, one pixel beyond
        QCOMPARE(painted(image, 3, Red), QList<int>{});
        QCOMPARE(changed, QRect(QPoint(4, 9), QPoint(31, 11)));

        QImage vertical = blank(20, 20);
        drawThickLine(vertical, QPointF(10, 2), QPointF(10, 17), Red);
        for (int y = 2; y <= 17; ++y)
            QCOMPARE(vertical.pixel(9, y) == Red && vertical.pixel(10, y) == Red && vertical.pixel(11, y) == Red, true);
        QCOMPARE(pixelsOf(vertical, Red), (16 + 2) * 3);

        // At 45 degrees a line 3 pixels wide across covers 3 x sqrt(2), about 4.2, per row.
        QImage diagonal = blank(40, 40);
        drawThickLine(diagonal, QPointF(5, 5), QPointF(30, 30), Red);
        int row = 0;
        for (int x = 0; x < diagonal.width(); ++x)
            row += diagonal.pixel(x, 18) == Red;
        QCOMPARE(row, 5);
    }

    void farOffAndInvalidEndsAreClipped()
    {
        QImage image = blank(50, 50);
        const double inf = std::numeric_limits<double>::infinity();
        QVERIFY(drawThickLine(image, QPointF(10, -1e30), QPointF(20, 1e30), Red).isValid());
        QCOMPARE(painted(image, 15, Red).size(), 50); // through the middle, top to bottom
        QCOMPARE(painted(image, 10, Red), QList<int>{});
        QCOMPARE(painted(image, 20, Red), QList<int>{});
        QImage untouched = blank(50, 50);
        QVERIFY(drawThickLine(untouched, QPointF(100, 100), QPointF(200, 300), Red).isEmpty());
        QVERIFY(drawThickLine(untouched, QPointF(inf, 1), QPointF(2, 2), Red).isEmpty());
        QCOMPARE(pixelsOf(untouched, Red), 0);
    }

    void userScaleMapsOntoTheWholePictureWithOrdinatesGrowingUpwards()
    {
        Canvas c(300, 100);
        c.setScale(UserScale{1, 2, 299, -4});
        QCOMPARE(c.toPixels(1, 2), QPointF(0, 0));
        QCOMPARE(c.toPixels(300, -2), QPointF(300, 100));
        QCOMPARE(c.toPixels(150.5, 0), QPointF(150, 50));
    }

    void keepsItsDrawingAndOperationsUntilCleared()
    {
        Canvas c(100, 40);
        c.setScale(UserScale{0, 1, 100, -2});
        c.line(10, 0, 90, 0, Rgb{255, 0, 0});
        c.text(10, 0.5f, "abc");
        QCOMPARE(c.ops(), (std::vector<DrawOp>{DrawOp::line(10, 0, 90, 0, Rgb{255, 0, 0}),
                                               DrawOp::label(10, 0.5f, "abc")}));
        QCOMPARE(c.image().pixel(50, 20), Red);

        // Text hangs below and right of its point.
        const QRect textBox = QRect(10, 10, 30, 10);
        bool dark = false;
        for (int y = textBox.top(); y < textBox.bottom(); ++y)
            for (int x = textBox.left(); x < textBox.right(); ++x)
                dark |= qGray(c.image().pixel(x, y)) < 128;
        QVERIFY(dark);
        QCOMPARE(qGray(c.image().pixel(12, 8)) > 200, true);

        c.resize(QSize(200, 60)); // larger: what was there stays, the rest is background
        QCOMPARE(c.image().pixel(50, 20), Red);
        QCOMPARE(c.image().pixel(150, 50), White);
        QCOMPARE(c.ops().size(), size_t(2));

        c.clear();
        QVERIFY(c.ops().empty());
        QCOMPARE(pixelsOf(c.image(), Red), 0);
    }

    /// A copy of the picture handed out (a window's grab, a test's snapshot) keeps what it
    /// showed; only the canvas's own picture takes what is drawn next.
    void aCopyOfThePictureKeepsWhatItShowed()
    {
        Canvas c(100, 40);
        c.setScale(UserScale{0, 1, 100, -2});
        c.line(10, 0.5f, 90, 0.5f, Rgb{255, 0, 0});
        const QImage shown = c.image();
        const QImage before = shown.copy();
        for (int k = 0; k < 20; ++k) // lines in one column, and across columns
            c.line(50 + float(k % 3), -0.9f, 50 + float(k % 3), 0.9f, Rgb{255, 0, 0});
        c.text(5, -0.2f, "0");
        QCOMPARE(shown, before);
        QVERIFY(c.image() != before);
    }

    /// Labels are laid out once and kept; drawn again from that, anywhere, over the background
    /// or over a line, they look as drawText draws them, by day and at night.
    void labelsLookAsDrawnDirectly_data()
    {
        QTest::addColumn<QColor>("background");
        QTest::addColumn<QColor>("textColour");
        QTest::addColumn<bool>("night");
        QTest::newRow("day") << QColor(Qt::white) << QColor(Qt::black) << false;
        QTest::newRow("night") << QColor(0, 0, 0) << QColor(NightGraphText.r, NightGraphText.g, NightGraphText.b) << true;
    }

    void labelsLookAsDrawnDirectly()
    {
        QFETCH(QColor, background);
        QFETCH(QColor, textColour);
        QFETCH(bool, night);
        const QSize size(320, 90);
        const QFont font;
        GraphCanvas canvas(Qt::white, Qt::black, font);
        canvas.resize(size);
        canvas.setColours(background, textColour, night);
        canvas.clear();
        // A pixel a unit across, shifted by fractions of a pixel.
        canvas.setScale({-0.37f, -0.61f, float(size.width()), float(size.height())});

        QImage expected(size, QImage::Format_RGB32);
        expected.fill(background);
        const Rgb grid = night ? nightLineStyle(GridColour).colour : GridColour;
        const QStringList labels{"0", "-.5", "1.5", "-1.75", "500", "14500", "-1E+07"};
        QPainter painter;
        for (int pass = 0; pass < 2; ++pass) { // the second pass draws every label from what was kept
            const float lineY = 30.0f + 40.0f * float(pass);
            canvas.line(0, lineY, float(size.width()), lineY, GridColour);
            drawThickLine(expected, canvas.toPixels(0, lineY), canvas.toPixels(float(size.width()), lineY),
                          qRgb(grid.r, grid.g, grid.b));
            painter.begin(&expected);
            painter.setFont(font);
            painter.setPen(textColour);
            for (int k = 0; k < labels.size(); ++k) {
                const float x = 3.3f + 44.9f * float(k) + 0.17f * float(pass), y = lineY - 6.45f + 0.5f * float(k % 3);
                canvas.text(x, y, labels[k].toStdString());
                painter.drawText(canvas.toPixels(x, y) + QPointF(0, QFontMetricsF(font).ascent()), labels[k]);
            }
            painter.end();
        }
        QImage linesOnly(size, QImage::Format_RGB32);
        linesOnly.fill(background);
        for (const float lineY : {30.0f, 70.0f})
            drawThickLine(linesOnly, canvas.toPixels(0, lineY), canvas.toPixels(float(size.width()), lineY),
                          qRgb(grid.r, grid.g, grid.b));
        QVERIFY(expected != linesOnly); // the labels show
        QCOMPARE(canvas.image(), expected);
    }
};

QTEST_MAIN(GraphCanvasTest)
#include "graph_canvas_test.moc"
