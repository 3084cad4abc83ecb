/*
 * Paints a Chart with QPainter into a QImage and writes it as a PNG. chartImage fills the
 * background, draws an optional caption band, moves the origin below it and hands the chart's
 * shapes, markers and texts to ShapePainter, which has one overload per kind. Colours, pens and
 * fonts all follow from an item's Ink. chartTextBox measures with the same font and anchor rule as
 * the drawing, so its boxes match the painted text as long as both share fontOf and startOf.
 */
#include "report_pictures.h"

#include "atomic_file.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace velmora {

namespace {

// The day palette is the only one used here, so pictures have no night form. fromRgb ignores any
// alpha, so colours are opaque.
QColor colourOf(Ink ink) { return QColor::fromRgb(QRgb(dayColour(ink))); }

// Sized in pixels, not points, so the text does not change with the device's resolution. The style
// hint steers Qt to another sans-serif when the named font is not installed.
QFont fontOf(Ink ink)
{
    QFont font(QStringLiteral("Liberation Sans"));
    font.setStyleHint(QFont::SansSerif);
    font.setPixelSize(int(Chart::TextSize));
    font.setBold(ink == Ink::Title);
    return font;
}

/// The pen of a line or curve, as the page's style sheet strokes its class.
QPen penOf(Ink ink)
{
    // Flat caps keep dashes at their stated length; Qt's default square cap would lengthen each
    // and narrow the gaps.
    QPen pen(colourOf(ink), 1.0);
    pen.setCapStyle(Qt::FlatCap);
    pen.setJoinStyle(Qt::RoundJoin);
    switch (ink) {
    case Ink::Alert: pen.setDashPattern({4, 3}); break;
    case Ink::CurveA:
    case Ink::CurveB: pen.setWidthF(1.6); break;
    case Ink::StdA:
    case Ink::StdB:
        pen.setWidthF(1.3);
        // Qt counts dashes in pen widths, so the lengths are divided by the width: 5 / 1.3 times
        // 1.3 draws 5 units. The alert pen is 1 wide and needs no division.
        pen.setDashPattern({5 / 1.3, 3 / 1.3});
        break;
    default: break;
    }
    return pen;
}

QPointF at(ChartPoint p) { return {p.x, p.y}; }

/// Where a text starts along its line, for its anchor.
double startOf(const ChartText &t, double width)
{
    // For words 60 wide, Start gives 0, Middle -30 and End -60, measured from the anchor.
    switch (t.anchor) {
    case ChartText::Anchor::Start: return 0;
    case ChartText::Anchor::Middle: return -width / 2;
    case ChartText::Anchor::End: return -width;
    }
    return 0;
}

// Visitor for std::visit over the chart's shapes, also called directly for markers and texts. Each
// overload sets the pen and brush it depends on, as the one before may have left others.
struct ShapePainter {
    QPainter &painter;

    void operator()(const ChartLine &l) const
    {
        painter.setPen(penOf(l.ink));
        painter.drawLine(at(l.from), at(l.to));
    }
    void operator()(const ChartRect &r) const
    {
        const QRectF rect(r.x, r.y, r.width, r.height);
        // Only a frame is outlined; other rectangles are filled without an edge.
        if (r.ink == Ink::Frame) {
            painter.setPen(penOf(r.ink));
            painter.setBrush(Qt::NoBrush);
            painter.drawRect(rect);
        } else {
            painter.fillRect(rect, colourOf(r.ink));
        }
    }
    void operator()(const ChartPath &p) const
    {
        QPainterPath path;
        // Each run begins with moveTo, so the curve breaks between runs instead of bridging the
        // gap. An empty run adds nothing.
        for (const std::vector<ChartPoint> &run : p.runs)
            for (std::size_t k = 0; k < run.size(); ++k)
                k == 0 ? path.moveTo(at(run[k])) : path.lineTo(at(run[k]));
        painter.setPen(penOf(p.ink));
        // Without this, drawPath would fill the area under the curve with whatever brush was set.
        painter.setBrush(Qt::NoBrush);
        painter.drawPath(path);
    }
    void operator()(const ChartText &t) const
    {
        const QFont font = fontOf(t.ink);
        const QString words = QString::fromStdString(t.words);
        const double width = QFontMetricsF(font).horizontalAdvance(words);
        painter.setFont(font);
        painter.setPen(colourOf(t.ink));
        // The move and turn apply to this text alone; without restore, later items would be drawn
        // shifted or rotated.
        painter.save();
        painter.translate(at(t.at));
        if (t.upright)
            painter.rotate(-90);
        painter.drawText(QPointF(startOf(t, width), 0), words);
        painter.restore();
    }
    void operator()(const ChartMarker &m) const
    {
        const double x = m.at.x, y = m.at.y;
        QPainterPath path;
        using Shape = ChartMarker::Shape;
        switch (m.shape) {
        case Shape::Triangle: path.addPolygon(QPolygonF({{x, y - 5}, {x + 5, y + 4}, {x - 5, y + 4}})); break;
        case Shape::Diamond: path.addPolygon(QPolygonF({{x, y - 5}, {x + 5, y}, {x, y + 5}, {x - 5, y}})); break;
        case Shape::Square: path.addRect(x - 4, y - 4, 8, 8); break;
        case Shape::Circle: path.addEllipse(QPointF(x, y), 4, 4); break;
        case Shape::DownTriangle: path.addPolygon(QPolygonF({{x - 5, y - 4}, {x + 5, y - 4}, {x, y + 5}})); break;
        }
        // Joins a polygon's last corner to its first.
        path.closeSubpath();
        painter.fillPath(path, colourOf(m.ink));
    }
    void operator()(const ChartDot &d) const
    {
        QPainterPath path;
        path.addEllipse(at(d.at), d.radius, d.radius);
        painter.fillPath(path, colourOf(d.ink));
    }
};

} // namespace

// Upright example: words 60 wide, ascent 11, descent 3, middle anchor at (20, 100). Along the line
// the box is (-30, -11, 60, 14); turned, it is (9, 70, 14, 60), with width and height swapped.
QRectF chartTextBox(const ChartText &t)
{
    const QFontMetricsF metrics(fontOf(t.ink));
    const double width = metrics.horizontalAdvance(QString::fromStdString(t.words));
    // Text is drawn from its baseline at 0, so the box reaches up by the ascent and down by the
    // descent.
    const QRectF along(startOf(t, width), -metrics.ascent(), width, metrics.ascent() + metrics.descent());
    if (!t.upright)
        return along.translated(t.at.x, t.at.y);
    // Turned a quarter left about its anchor: along the line is up the picture.
    return QRectF(t.at.x + along.top(), t.at.y - along.right(), along.height(), along.width());
}

QImage chartImage(const Chart &chart, const std::string &caption, int scale)
{
    const double band = caption.empty() ? 0 : CaptionBand;
    // Rounded up so a fractional size loses no edge: 300.2 at scale 2 becomes 601 pixels.
    QImage image(int(std::ceil(chart.width * scale)), int(std::ceil((chart.height + band) * scale)), QImage::Format_RGB32);
    // A new QImage holds undefined pixels until filled.
    image.fill(colourOf(Ink::Background));
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    if (!caption.empty()) {
        // Drawn before the origin moves, so the caption sits in the band, its baseline 7 above the
        // band's lower edge.
        ShapePainter{painter}(ChartText{{8, band - 7}, caption, ChartText::Anchor::Start, Ink::Title, false});
        painter.setPen(penOf(Ink::Grid));
        painter.drawLine(QPointF(0, band - 0.5), QPointF(chart.width, band - 0.5));
        painter.translate(0, band);
    }
    const ShapePainter draw{painter};
    // Later items cover earlier ones: markers lie over shapes, and texts over both.
    for (const ChartShape &shape : chart.shapes)
        std::visit(draw, shape);
    for (const ChartMarker &marker : chart.markers)
        draw(marker);
    for (const ChartText &text : chart.texts)
        draw(text);
    painter.end();
    return image;
}

bool writeChartPng(const Chart &chart, const std::string &caption, const std::string &path, std::string &error)
{
    // Encoded first, then written whole or not at all: a full disk shows only when the file
    // is flushed, which QImage::save never checks.
    QByteArray png;
    QBuffer buffer(&png);
    // Opening the buffer or encoding can fail; either way nothing has been written to the path
    // yet.
    if (!buffer.open(QIODevice::WriteOnly) || !chartImage(chart, caption).save(&buffer, "PNG")) {
        error = "Cannot make the picture " + path;
        return false;
    }
    // An empty string means success; otherwise it holds the reason, passed on in error.
    if (const QString why = writeFileAtomically(QString::fromStdString(path), png); !why.isEmpty()) {
        error = "Cannot write " + path + ": " + why.toStdString();
        return false;
    }
    return true;
}

} // namespace velmora
