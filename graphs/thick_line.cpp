/*
 * Draws a line by clipping its ends to the area where the brush can still touch the image,
 * flooring them to pixels, and stamping a small square at each centre pixel a Bresenham walk
 * visits. Clipping comes first, so that far-off ends neither overflow the conversion to int nor
 * lengthen the walk.
 */
#include "thick_line.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

namespace velmora {

namespace {

constexpr int BrushReach = 1; // pixels either side of the centre

} // namespace

bool clipLine(QPointF &a, QPointF &b, const QRectF &r)
{
    const double dx = b.x() - a.x(), dy = b.y() - a.y();
    // Each edge k allows the t with p[k] * t <= q[k]. Negative p means the line enters across that
    // edge, positive that it leaves, zero that it runs parallel. From (-12, 10) to (28, 10) with
    // left edge -2, p is -40 and q is -10, so the line enters at t = 0.25, where x is -2.
    const double p[4] = {-dx, dx, -dy, dy};
    const double q[4] = {a.x() - r.left(), r.right() - a.x(), a.y() - r.top(), r.bottom() - a.y()};
    const double edge[4] = {r.left(), r.right(), r.top(), r.bottom()};
    double t0 = 0, t1 = 1;
    int entry = -1, exit = -1;
    for (int k = 0; k < 4; ++k) {
        if (p[k] == 0) {
            if (q[k] < 0)
                return false;
            continue;
        }
        const double t = q[k] / p[k];
        if (p[k] < 0 && t > t0) {
            t0 = t;
            entry = k;
        } else if (p[k] > 0 && t < t1) {
            t1 = t;
            exit = k;
        }
        if (t0 > t1)
            return false;
    }
    // Moving a must not shift the base from which b is worked out, so both use this copy.
    const QPointF start = a;
    const auto at = [&](double t, int k) {
        QPointF point = start + QPointF(dx, dy) * t;
        (k < 2 ? point.rx() : point.ry()) = edge[k];
        return point;
    };
    if (entry >= 0)
        a = at(t0, entry);
    if (exit >= 0)
        b = at(t1, exit);
    return true;
}

QRectF lineReach(const QImage &image) { return QRectF(image.rect()).adjusted(-2, -2, 2, 2); }

namespace {

class Brush {
public:
    Brush(QImage &image, QRgb colour)
        : m_bits(image.bits()), m_bytesPerLine(image.bytesPerLine()), m_width(image.width()),
          m_height(image.height()), m_colour(colour)
    {
    }

    /// A 3 by 3 block: every pixel whose centre lies within 1.5 pixels of the point, so a
    /// line comes out 3 pixels wide across its direction at any slope.
    void stamp(int x, int y)
    {
        for (int dy = -1; dy <= 1; ++dy)
            for (int dx = -1; dx <= 1; ++dx)
                put(x + dx, y + dy);
    }

private:
    void put(int x, int y)
    {
        // A clipped centre can still lie up to two pixels outside the image, so parts of a stamp
        // may miss it.
        if (x >= 0 && y >= 0 && x < m_width && y < m_height)
            reinterpret_cast<QRgb *>(m_bits + y * m_bytesPerLine)[x] = m_colour;
    }
    uchar *m_bits;
    qsizetype m_bytesPerLine;
    int m_width, m_height;
    QRgb m_colour;
};

} // namespace

QRect drawThickLine(QImage &image, QPointF from, QPointF to, QRgb colour)
{
    Q_ASSERT(image.depth() == 32);
    const QRectF reach = lineReach(image);
    if (!std::isfinite(from.x()) || !std::isfinite(from.y()) || !std::isfinite(to.x()) || !std::isfinite(to.y())
        || !clipLine(from, to, reach))
        return {};

    // Bresenham over the pixels that hold the two ends.
    int x0 = int(std::floor(from.x())), y0 = int(std::floor(from.y()));
    const int x1 = int(std::floor(to.x())), y1 = int(std::floor(to.y()));
    // Taken before the walk, which moves x0 and y0.
    const QRect changed = QRect(QPoint(std::min(x0, x1), std::min(y0, y1)), QPoint(std::max(x0, x1), std::max(y0, y1)))
                              .adjusted(-BrushReach, -BrushReach, BrushReach, BrushReach)
                              .intersected(image.rect());
    Brush brush(image, colour);
    const int dx = std::abs(x1 - x0), sx = x0 < x1 ? 1 : -1;
    const int dy = -std::abs(y1 - y0), sy = y0 < y1 ? 1 : -1;
    int error = dx + dy;
    for (;;) {
        brush.stamp(x0, y0);
        if (x0 == x1 && y0 == y1)
            break;
        // Both tests need the value from before either step. From (0, 0) to (4, 1) the error
        // starts at 3 and e2 is 6, so only x moves; doubling the updated error, 2, would give 4
        // and move y a pixel early. When both tests hold, the step is diagonal.
        const int e2 = 2 * error;
        if (e2 >= dy) {
            error += dy;
            x0 += sx;
        }
        if (e2 <= dx) {
            error += dx;
            y0 += sy;
        }
    }
    return changed;
}

} // namespace velmora
