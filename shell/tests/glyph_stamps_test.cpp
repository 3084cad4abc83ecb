#include "glyph_stamps.h"

#include <QPainter>
#include <QRawFont>
#include <QtTest>

using namespace velmora;

namespace {

/// `text` in `font` as one run, each glyph `squeeze` times its advance after the one before
/// (below 1 the glyphs' ink meets).
QGlyphRun runOf(const QRawFont &font, const QString &text, qreal squeeze = 1)
{
    const QList<quint32> glyphs = font.glyphIndexesForString(text);
    const QList<QPointF> advances = font.advancesForGlyphIndexes(glyphs);
    QList<QPointF> positions;
    qreal x = 0;
    for (const QPointF &advance : advances) {
        positions.append(QPointF(std::round(x * 64) / 64, font.ascent()));
        x += advance.x() * squeeze;
    }
    QGlyphRun run;
    run.setRawFont(font);
    run.setGlyphIndexes(glyphs);
    run.setPositions(positions);
    return run;
}

/// A text area of `background` with a line of `other` across it and a block of it (as a
/// style's shadow line, and a neighbour's ink), so glyphs land on more than one colour.
QImage canvas(QRgb background, QRgb other)
{
    QImage image(64, 24, QImage::Format_RGB32);
    image.fill(background);
    QPainter painter(&image);
    painter.fillRect(0, 0, 64, 1, QColor::fromRgb(other));
    painter.fillRect(30, 8, 3, 9, QColor::fromRgb(other));
    return image;
}

QImage drawnByThePainter(QImage image, QPointF origin, const QGlyphRun &run, QRgb ink)
{
    QPainter painter(&image);
    painter.setPen(QColor::fromRgba(ink));
    painter.drawGlyphRun(origin, run);
    return image;
}

} // namespace

class GlyphStampsTest : public QObject {
    Q_OBJECT

private slots:
    void theSamePixelsAsThePainter_data()
    {
        QTest::addColumn<QFont>("font");
        QTest::addColumn<QString>("text");
        QTest::addColumn<qreal>("squeeze");
        QTest::addColumn<QRgb>("ink");
        QTest::addColumn<QRgb>("background");
        QFont italic("DejaVu Serif", 13);
        italic.setItalic(true);
        const struct {
            const char *name;
            QFont font;
        } fonts[] = {{"narrow", QFont("Liberation Sans Narrow", 8)}, {"sans", QFont("DejaVu Sans", 9)},
                     {"italic", italic}};
        const struct {
            const char *name;
            QRgb ink, background;
        } colours[] = {{"day", qRgb(0, 0, 0), qRgb(255, 255, 255)},
                       {"night", qRgb(200, 0, 0), qRgb(20, 0, 0)},
                       {"translucent ink", qRgba(0, 0, 160, 140), qRgb(240, 240, 240)}};
        for (const auto &font : fonts)
            for (const auto &colour : colours) {
                QTest::addRow("%s, %s", font.name, colour.name)
                    << font.font << QStringLiteral("-10.2345") << qreal(1) << colour.ink << colour.background;
                QTest::addRow("%s, %s, ink meeting", font.name, colour.name)
                    << font.font << QStringLiteral("8.0461-79") << qreal(0.7) << colour.ink << colour.background;
            }
    }
    void theSamePixelsAsThePainter()
    {
        QFETCH(QFont, font);
        QFETCH(QString, text);
        QFETCH(qreal, squeeze);
        QFETCH(QRgb, ink);
        QFETCH(QRgb, background);
        const QRgb other = qRgb(90, 140, 200);
        const QGlyphRun run = runOf(QRawFont::fromFont(font), text, squeeze);
        const std::shared_ptr<GlyphStamps> stamps = GlyphStamps::of(run.rawFont(), ink, background);
        // At every place within a pixel the painter may put the text, some of it off the edges.
        for (int x64 = -200; x64 < 64; x64 += 13) {
            const QPointF origin(x64 / 64.0, 2 + x64 % 7 / 64.0);
            QImage stamped = canvas(background, other);
            QVERIFY2(stamps->draw(stamped, origin, run, stamped.rect()), "the painter blends greyscale glyphs without gamma here");
            QCOMPARE(stamped, drawnByThePainter(canvas(background, other), origin, run, ink));
        }
    }

    void someColumnsAlone()
    {
        // What a new number redraws: its columns from the first changed glyph on, with any ink
        // of the glyphs before that reaches into them.
        const QRawFont font = QRawFont::fromFont(QFont("Liberation Sans Narrow", 8));
        const QRgb ink = qRgb(0, 0, 0);
        const QRgb background = qRgb(255, 255, 255);
        const std::shared_ptr<GlyphStamps> stamps = GlyphStamps::of(font, ink, background);
        const QPointF origin(3, 2);
        QImage image = canvas(background, background);
        QVERIFY(stamps->draw(image, origin, runOf(font, QStringLiteral("11.11")), image.rect()));
        const QRect columns(9, 0, 40, image.height());
        QPainter painter(&image);
        painter.fillRect(columns, QColor::fromRgb(background));
        // Left of the columns, a colour the new number must not reach.
        painter.fillRect(0, 0, columns.left(), image.height(), Qt::green);
        painter.end();
        QVERIFY(stamps->draw(image, origin, runOf(font, QStringLiteral("11.71")), columns));

        const QImage after = drawnByThePainter(canvas(background, background), origin, runOf(font, "11.71"), ink);
        QCOMPARE(image.copy(columns), after.copy(columns));
        QImage left(columns.left(), image.height(), QImage::Format_RGB32);
        left.fill(Qt::green);
        QCOMPARE(image.copy(0, 0, columns.left(), image.height()), left);
    }

    void aPlaceBetween64thsIsRefused()
    {
        const QRawFont font = QRawFont::fromFont(QFont("DejaVu Sans", 9));
        const std::shared_ptr<GlyphStamps> stamps = GlyphStamps::of(font, qRgb(0, 0, 0), qRgb(255, 255, 255));
        QImage image = canvas(qRgb(255, 255, 255), qRgb(255, 255, 255));
        QVERIFY(!stamps->draw(image, QPointF(2.3, 2), runOf(font, "1"), image.rect()));
        QVERIFY(stamps->draw(image, QPointF(2.25, 2), runOf(font, "1"), image.rect()));
    }

    void equalStampsAreShared()
    {
        const QRawFont font = QRawFont::fromFont(QFont("DejaVu Sans", 9));
        const auto day = GlyphStamps::of(font, qRgb(0, 0, 0), qRgb(255, 255, 255));
        QCOMPARE(GlyphStamps::of(font, qRgb(0, 0, 0), qRgb(255, 255, 255)), day);
        QVERIFY(GlyphStamps::of(font, qRgb(200, 0, 0), qRgb(255, 255, 255)) != day);
    }
};

QTEST_MAIN(GlyphStampsTest)
#include "glyph_stamps_test.moc"
