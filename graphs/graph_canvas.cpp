#include "graph_canvas.h"

#include <QGuiApplication>
#include <QPalette>

#include <algorithm>
#include <limits>

namespace velmora {

namespace {

bool keepingOperations = false;

} // namespace

void GraphCanvas::keepOperations(bool keep) { keepingOperations = keep; }

// The window manager draws title bars; the nearest colour the toolkit knows for the text of
// an active title bar is the text on a selection.
QColor graphBackgroundColour() { return QGuiApplication::palette().color(QPalette::Active, QPalette::HighlightedText); }

QColor graphTextColour() { return QGuiApplication::palette().color(QPalette::Active, QPalette::WindowText); }


GraphCanvas::GraphCanvas(QColor background, QColor textColour, QFont font)
    : m_image(1, 1, QImage::Format_RGB32), m_background(background), m_textColour(textColour),
      m_font(std::move(font)), m_metrics(m_font)
{
    m_image.fill(m_background);
}

GraphCanvas::~GraphCanvas() { finishPainting(); }

void GraphCanvas::resize(QSize size)
{
    size = size.expandedTo(QSize(1, 1));
    if (size == m_image.size())
        return;
    finishPainting();
    m_dirty |= m_lines.flush();
    QImage bigger(size, QImage::Format_RGB32);
    bigger.fill(m_background);
    QPainter(&bigger).drawImage(0, 0, m_image);
    m_image = std::move(bigger);
    m_transform.rescale(m_scale, m_image.width(), m_image.height());
    m_lines.imageResized();
    m_lastEnd.reset();
    m_dirty = m_image.rect();
}

void GraphCanvas::clear()
{
    finishPainting();
    m_lines.discard();
    m_image.fill(m_background);
    m_ops.clear();
    m_dashes.restart();
    m_dirty = m_image.rect();
}

void GraphCanvas::setColours(QColor background, QColor textColour, bool night)
{
    finishPainting(); // the next text takes the new colour
    m_background = background;
    m_textColour = textColour;
    m_night = night;
}

const QImage &GraphCanvas::image()
{
    finishPainting();
    m_dirty |= m_lines.flush();
    return m_image;
}

QRect GraphCanvas::takeDirty()
{
    m_dirty |= m_lines.flush();
    return std::exchange(m_dirty, QRect());
}

void GraphCanvas::line(float x1, float y1, float x2, float y2, Rgb colour)
{
    if (keepingOperations)
        m_ops.push_back(DrawOp::line(x1, y1, x2, y2, colour));
    finishPainting(); // the line goes straight into the pixels
    const QPointF from = m_lastEnd && m_lastEnd->x == x1 && m_lastEnd->y == y1 ? m_lastEnd->pixels : toPixels(x1, y1);
    const QPointF to = toPixels(x2, y2);
    m_lastEnd = End{x2, y2, to};
    const LineStyle style = m_night ? nightLineStyle(colour) : LineStyle{colour};
    const QRgb pixel = qRgb(style.colour.r, style.colour.g, style.colour.b);
    if (!style.dashed) {
        m_lines.line(from, to, pixel);
        return;
    }
    // The dashes go through the same fast drawer; beyond 4 pixels off the picture none shows.
    m_dashes.line(from, to, QRectF(m_image.rect()).adjusted(-4, -4, 4, 4),
                  [&](QPointF a, QPointF b) { m_lines.line(a, b, pixel); });
}

void GraphCanvas::curve(const CurvePoints &points, Rgb colour)
{
    const LineStyle style = m_night ? nightLineStyle(colour) : LineStyle{colour};
    const int count = points.count();
    if (keepingOperations || style.dashed || count < 2) {
        DrawingSurface::curve(points, colour);
        return;
    }
    finishPainting(); // the lines go straight into the pixels
    const QRgb pixel = qRgb(style.colour.r, style.colour.g, style.colour.b);
    // The points go to the drawer a batch at a time, as the pixels they lie in; only those
    // off the picture, whose lines are clipped, are needed as they are.
    constexpr int Batch = 256;
    PixelPoint pixels[Batch];
    pixels[0] = m_transform.pixel(points.x(0), points.y(0));
    for (int n = 1; n < count;) {
        const int taken = std::min(Batch - 1, count - n);
        for (int j = 0; j < taken; ++j)
            pixels[j + 1] = m_transform.pixel(points.x(n + j), points.y(n + j));
        m_lines.polyline(pixels, taken + 1, pixel, [&](int k) { return toPixels(points.x(n - 1 + k), points.y(n - 1 + k)); });
        pixels[0] = pixels[taken];
        n += taken;
    }
    m_lastEnd.reset();
}

void GraphCanvas::text(float x, float y, const std::string &text)
{
    if (keepingOperations)
        m_ops.push_back(DrawOp::label(x, y, text));
    m_dirty |= m_lines.flush(); // lines drawn before lie under the text

    const QPointF at = toPixels(x, y);
    const PreparedText &label = prepared(QString::fromStdString(text));
    const QRectF box(at, QSizeF(label.width, m_metrics.height()));
    if (!box.intersects(m_image.rect()))
        return;
    // A prepared text's top-left corner lies where drawText's baseline less the ascent
    // would: the same glyphs in the same places.
    painter().drawStaticText(at, label.text);
    m_dirty |= box.toAlignedRect();
}

const GraphCanvas::PreparedText &GraphCanvas::prepared(const QString &characters)
{
    auto found = m_texts.constFind(characters);
    if (found != m_texts.cend())
        return *found;
    if (m_texts.size() >= 256) // scales change seldom; keep the cache small anyway
        m_texts.clear();
    QStaticText text(characters);
    text.setTextFormat(Qt::PlainText);
    text.prepare(QTransform(), m_font);
    return *m_texts.insert(characters, {text, m_metrics.horizontalAdvance(characters)});
}

double GraphCanvas::lastVisibleAbscissa() const
{
    // Kept operations must be complete; otherwise a line starting right of the lines' reach
    // (2 pixels beyond the picture, plus a margin for rounding) leaves no pixel.
    if (keepingOperations || !(m_scale.width > 0))
        return std::numeric_limits<double>::infinity();
    return m_scale.left + double(m_scale.width) * (m_image.width() + 4) / m_image.width();
}

QPainter &GraphCanvas::painter()
{
    if (!m_painting) {
        m_painter.begin(&m_image);
        m_painter.setFont(m_font);
        m_painter.setPen(m_textColour);
        m_painting = true;
    }
    return m_painter;
}

void GraphCanvas::finishPainting()
{
    if (m_painting) {
        m_painter.end();
        m_painting = false;
    }
}

} // namespace velmora
