#include "graph_canvas.h"

#include "thick_line.h"

#include <QGuiApplication>
#include <QPalette>

namespace velmora {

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
    QImage bigger(size, QImage::Format_RGB32);
    bigger.fill(m_background);
    QPainter(&bigger).drawImage(0, 0, m_image);
    m_image = std::move(bigger);
    m_dirty = m_image.rect();
}

void GraphCanvas::clear()
{
    finishPainting();
    m_image.fill(m_background);
    m_ops.clear();
    m_dirty = m_image.rect();
}

const QImage &GraphCanvas::image()
{
    finishPainting();
    return m_image;
}

QRect GraphCanvas::takeDirty() { return std::exchange(m_dirty, QRect()); }

QPointF GraphCanvas::toPixels(float x, float y) const
{
    const double px = (double(x) - m_scale.left) * m_image.width() / m_scale.width;
    const double py = (double(y) - m_scale.top) * m_image.height() / m_scale.height;
    return {px, py};
}

void GraphCanvas::line(float x1, float y1, float x2, float y2, Rgb colour)
{
    m_ops.push_back(DrawOp::line(x1, y1, x2, y2, colour));
    finishPainting(); // the line goes straight into the pixels
    m_dirty |= drawThickLine(m_image, toPixels(x1, y1), toPixels(x2, y2), qRgb(colour.r, colour.g, colour.b));
}

void GraphCanvas::text(float x, float y, const std::string &text)
{
    m_ops.push_back(DrawOp::label(x, y, text));

    const QPointF at = toPixels(x, y);
    const QString characters = QString::fromStdString(text);
    const QRectF box(at, QSizeF(m_metrics.horizontalAdvance(characters), m_metrics.height()));
    if (!box.intersects(m_image.rect()))
        return;
    QPainter &p = painter();
    p.drawText(at + QPointF(0, m_metrics.ascent()), characters);
    m_dirty |= box.toAlignedRect();
}

QPainter &GraphCanvas::painter()
{
    if (!m_painter.isActive()) {
        m_painter.begin(&m_image);
        m_painter.setFont(m_font);
        m_painter.setPen(m_textColour);
    }
    return m_painter;
}

void GraphCanvas::finishPainting()
{
    if (m_painter.isActive())
        m_painter.end();
}

} // namespace velmora
