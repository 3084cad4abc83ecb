#include "span_line_drawer.h"

#include "thick_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

void SpanLineDrawer::line(QPointF from, QPointF to, QRgb colour)
{
    if (colour != m_colour) {
        writeSpan();
        m_colour = colour;
    }
    // Inside the lines' reach (which also rules out infinities and NaN) the line is drawn as
    // it is; otherwise it is clipped first, as drawThickLine does.
    const double right = m_width + 2, bottom = m_height + 2;
    const auto inside = [&](QPointF p) { return p.x() >= -2 && p.x() <= right && p.y() >= -2 && p.y() <= bottom; };
    if (!(inside(from) && inside(to))) {
        if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y())
            || !clipLine(from, to, lineReach(m_image)))
            return;
    }
    // Within the reach a truncation, corrected below zero, is the floor.
    const auto floored = [](double v) {
        const int i = int(v);
        return i - (v < i);
    };
    int x = floored(from.x()), y = floored(from.y());
    const int x1 = floored(to.x()), y1 = floored(to.y());
    if (y == y1 && x != x1) { // a level line: one rectangle
        writeSpan();
        fill(std::min(x, x1) - 1, y - 1, std::max(x, x1) + 1, y + 1);
        return;
    }
    // The same steps as drawThickLine's Bresenham walk, taken a column at a time: while only
    // the row changes, the error grows by dx a step, so the steps until the column changes
    // are counted at once.
    const int dx = std::abs(x1 - x), sx = x < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y), sy = y < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        if (x == x1) { // the last column: straight on to the end
            addRun(x, std::min(y, y1), std::max(y, y1));
            return;
        }
        const int runStart = y;
        if (2 * error < dy) {
            const int steps = (dy - 2 * error + 2 * dx - 1) / (2 * dx);
            y += sy * steps;
            error += steps * dx;
        }
        addRun(x, std::min(runStart, y), std::max(runStart, y));
        const int e2 = 2 * error;
        error += dy;
        x += sx;
        if (e2 <= dx) {
            error += dx;
            y += sy;
        }
    }
}

QRect SpanLineDrawer::flush()
{
    writeSpan();
    return std::exchange(m_changed, QRect());
}

void SpanLineDrawer::discard()
{
    m_pending = false;
    m_changed = QRect();
}

void SpanLineDrawer::addRun(int column, int top, int bottom)
{
    if (m_pending && column == m_column && top <= m_bottom + 1 && bottom >= m_top - 1) {
        m_top = std::min(m_top, top);
        m_bottom = std::max(m_bottom, bottom);
        return;
    }
    writeSpan();
    m_pending = true;
    m_column = column;
    m_top = top;
    m_bottom = bottom;
}

void SpanLineDrawer::writeSpan()
{
    if (!m_pending)
        return;
    m_pending = false;
    // Every centre pixel's 3 by 3 brush: one column either side, one row above and below.
    fill(m_column - 1, m_top - 1, m_column + 1, m_bottom + 1);
}

void SpanLineDrawer::fill(int left, int top, int right, int bottom)
{
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, m_width - 1);
    bottom = std::min(bottom, m_height - 1);
    if (left > right || top > bottom)
        return;
    m_changed |= QRect(QPoint(left, top), QPoint(right, bottom));
    uchar *row = m_image.bits() + top * m_stride;
    const QRgb colour = m_colour;
    if (right - left == 2) { // a whole span's width, the common case
        for (int y = top; y <= bottom; ++y, row += m_stride) {
            QRgb *p = reinterpret_cast<QRgb *>(row) + left;
            p[0] = colour;
            p[1] = colour;
            p[2] = colour;
        }
        return;
    }
    for (int y = top; y <= bottom; ++y, row += m_stride)
        std::fill_n(reinterpret_cast<QRgb *>(row) + left, right - left + 1, colour);
}

void SpanLineDrawer::imageResized()
{
    discard();
    m_width = m_image.width();
    m_height = m_image.height();
    m_stride = m_image.bytesPerLine();
}

} // namespace velmora
