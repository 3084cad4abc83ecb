#include "graph_canvas.h"

#include "thick_line.h"

#include <QGuiApplication>
#include <QLineF>
#include <QPalette>

#include <algorithm>
#include <cmath>
#include <utility>

namespace velmora {

namespace {

// A dash and the gap after it, along the line, in pixels (the 3-pixel brush widens both ends).
constexpr double DashOn = 8, DashPeriod = 15;

/// The part of a line inside a rectangle, as fractions of its length (first > second when
/// it misses the rectangle).
std::pair<double, double> insideRect(const QLineF &line, const QRectF &rect)
{
    double first = 0, second = 1;
    const auto clip = [&](double towards, double room) {
        if (towards == 0)
            return room >= 0;
        const double t = room / towards;
        if (towards < 0)
            first = std::max(first, t);
        else
            second = std::min(second, t);
        return true;
    };
    const double dx = line.dx(), dy = line.dy();
    if (!clip(-dx, line.x1() - rect.left()) || !clip(dx, rect.right() - line.x1()) || !clip(-dy, line.y1() - rect.top())
        || !clip(dy, rect.bottom() - line.y1()))
        return {1, 0};
    return {first, second};
}

} // namespace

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
    const LineStyle style = m_night ? nightLineStyle(colour) : LineStyle{colour};
    const QRgb pixel = qRgb(style.colour.r, style.colour.g, style.colour.b);
    if (style.dashed)
        dashedLine(toPixels(x1, y1), toPixels(x2, y2), pixel);
    else
        m_dirty |= drawThickLine(m_image, toPixels(x1, y1), toPixels(x2, y2), pixel);
}

void GraphCanvas::dashedLine(QPointF from, QPointF to, QRgb colour)
{
    if (from != m_dashEnd)
        m_dashPhase = 0; // a new curve starts its pattern afresh
    m_dashEnd = to;
    const QLineF line(from, to);
    const double length = line.length();
    if (!std::isfinite(length))
        return;
    if (length == 0) {
        if (m_dashPhase < DashOn)
            m_dirty |= drawThickLine(m_image, from, to, colour);
        return;
    }
    // Only the part near the picture is walked, so a wild value cannot make the walk long.
    const auto [first, second] = insideRect(line, QRectF(m_image.rect()).adjusted(-4, -4, 4, 4));
    for (double at = first * length, end = second * length; at < end;) {
        const double inPeriod = std::fmod(m_dashPhase + at, DashPeriod);
        const bool on = inPeriod < DashOn;
        const double next = std::min(end, at + (on ? DashOn : DashPeriod) - inPeriod);
        if (on)
            m_dirty |= drawThickLine(m_image, line.pointAt(at / length), line.pointAt(next / length), colour);
        at = next;
    }
    m_dashPhase = std::fmod(m_dashPhase + length, DashPeriod);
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
