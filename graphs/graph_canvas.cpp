#include "graph_canvas.h"

#include <QGuiApplication>
#include <QPalette>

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
    m_pixelWidth = m_image.width();
    m_pixelHeight = m_image.height();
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
    const float x0 = points.x(0), y0 = points.y(0);
    QPointF from = m_lastEnd && m_lastEnd->x == x0 && m_lastEnd->y == y0 ? m_lastEnd->pixels : toPixels(x0, y0);
    for (int n = 1; n < count; ++n) {
        const QPointF to = toPixels(points.x(n), points.y(n));
        m_lines.line(from, to, pixel);
        from = to;
    }
    m_lastEnd = End{points.x(count - 1), points.y(count - 1), from};
}

void GraphCanvas::text(float x, float y, const std::string &text)
{
    if (keepingOperations)
        m_ops.push_back(DrawOp::label(x, y, text));
    m_dirty |= m_lines.flush(); // lines drawn before lie under the text

    const QPointF at = toPixels(x, y);
    const QString characters = QString::fromStdString(text);
    auto width = m_textWidths.constFind(characters);
    if (width == m_textWidths.cend()) {
        if (m_textWidths.size() >= 256) // scales change seldom; keep the cache small anyway
            m_textWidths.clear();
        width = m_textWidths.insert(characters, m_metrics.horizontalAdvance(characters));
    }
    const QRectF box(at, QSizeF(*width, m_metrics.height()));
    if (!box.intersects(m_image.rect()))
        return;
    QPainter &p = painter();
    p.drawText(at + QPointF(0, m_metrics.ascent()), characters);
    m_dirty |= box.toAlignedRect();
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
