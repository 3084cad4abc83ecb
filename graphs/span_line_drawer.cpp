#include "span_line_drawer.h"

#include "thick_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

void SpanLineDrawer::anyLine(QPointF from, QPointF to, QRgb colour)
{
    if (colour != m_colour) {
        writeSpan();
        m_colour = colour;
    }
    // Inside the lines' reach (which also rules out infinities and NaN) the line is drawn as
    // it is; otherwise it is clipped first, as drawThickLine does.
    if (!(inReach(from) && inReach(to))) {
        if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y())
            || !clipLine(from, to, lineReach(m_image)))
            return;
    }
    walk(floored(from.x()), floored(from.y()), floored(to.x()), floored(to.y()));
}

void SpanLineDrawer::walk(int x, int y, int x1, int y1)
{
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
    const QRect changed = m_changedLeft <= m_changedRight
        ? QRect(QPoint(m_changedLeft, m_changedTop), QPoint(m_changedRight, m_changedBottom))
        : QRect();
    forgetChanges();
    return changed;
}

void SpanLineDrawer::discard()
{
    m_pending = false;
    forgetChanges();
}

void SpanLineDrawer::forgetChanges()
{
    // Whatever comes next may write the picture, or share it, before this drawer writes again.
    m_lastFill.valid = false;
    m_bits = nullptr;
    m_changedLeft = m_changedTop = 0;
    m_changedRight = m_changedBottom = -1;
}

void SpanLineDrawer::startSpan(int column, int top, int bottom)
{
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
    if (m_changedLeft > m_changedRight) {
        m_changedLeft = left;
        m_changedTop = top;
        m_changedRight = right;
        m_changedBottom = bottom;
    } else {
        m_changedLeft = std::min(m_changedLeft, left);
        m_changedTop = std::min(m_changedTop, top);
        m_changedRight = std::max(m_changedRight, right);
        m_changedBottom = std::max(m_changedBottom, bottom);
    }
    if (!m_bits)
        m_bits = m_image.bits(); // detaches the picture if it was shared since the last flush
    uchar *const bits = m_bits;
    const QRgb colour = m_colour;
    const Fill previous = std::exchange(m_lastFill, Fill{left, top, right, bottom, colour, true});
    if (right - left == 2) { // a whole span's width, the common case
        // Where the previous span, in this colour and the last thing written, covered the
        // same rows one column to the left, to the right or in this column, only the pixels
        // it did not cover are written.
        int overlapTop = 1, overlapBottom = 0, newColumns = 0, newFrom = 0;
        if (previous.valid && previous.colour == colour && previous.right - previous.left == 2
            && std::abs(previous.left - left) <= 1) {
            overlapTop = std::max(top, previous.top);
            overlapBottom = std::min(bottom, previous.bottom);
            newColumns = previous.left == left ? 0 : 1;
            newFrom = previous.left < left ? 2 : 0;
        }
        const auto write = [&](int from, int to) {
            uchar *row = bits + from * m_stride;
            for (int y = from; y <= to; ++y, row += m_stride) {
                QRgb *p = reinterpret_cast<QRgb *>(row) + left;
                p[0] = colour;
                p[1] = colour;
                p[2] = colour;
            }
        };
        if (overlapTop > overlapBottom) {
            write(top, bottom);
            return;
        }
        write(top, overlapTop - 1);
        if (newColumns) {
            uchar *row = bits + overlapTop * m_stride;
            for (int y = overlapTop; y <= overlapBottom; ++y, row += m_stride)
                reinterpret_cast<QRgb *>(row)[left + newFrom] = colour;
        }
        write(overlapBottom + 1, bottom);
        return;
    }
    uchar *row = bits + top * m_stride;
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
