#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

#include <algorithm>

namespace velmora {

/// A point as the line drawer needs it: the pixel it lies in, and whether it lies within 2
/// pixels of the picture, where a line needs no clipping (then x and y hold the pixel).
struct PixelPoint {
    int x, y;
    bool inReach;
};

/// Draws 3-pixel lines into a 32-bit image with exactly the pixels of `drawThickLine`, fast
/// enough to replay a whole recording at every resize. A line's centre pixels are walked
/// a pixel column at a time, not a pixel at a time; what consecutive lines of one colour
/// cover in one column is merged into a single vertical span, and a span is written once,
/// with its rows clipped to the picture instead of checking every pixel, and skipping the
/// pixels the span just before, in the same colour, already covered. Lines of another colour
/// first write what is pending, so the order of colours stays as drawn.
class SpanLineDrawer {
public:
    explicit SpanLineDrawer(QImage &image) : m_image(image) { imageResized(); }
    /// To be called when the image was given another size (pending lines are forgotten).
    void imageResized();

    void line(QPointF from, QPointF to, QRgb colour)
    {
        // Most lines of a long recording start and end in one pixel column inside the
        // picture: they only lengthen the pending span, so they are handled here, inline.
        if (colour == m_colour && inReach(from) && inReach(to)) {
            const int x = floored(from.x());
            if (x == floored(to.x())) {
                const int y = floored(from.y()), y1 = floored(to.y());
                addRun(x, std::min(y, y1), std::max(y, y1));
                return;
            }
        }
        anyLine(from, to, colour);
    }
    /// The lines from each of `count` points to the next, in order: the same as line() for
    /// each, in a single loop. `exact(k)` gives point k in pixels, as line() would take it; it
    /// is asked only for points out of reach, whose lines are clipped.
    template <class Exact>
    void polyline(const PixelPoint *points, int count, QRgb colour, const Exact &exact)
    {
        if (colour != m_colour) {
            writeSpan();
            m_colour = colour;
        }
        for (int k = 1; k < count; ++k) {
            const PixelPoint from = points[k - 1];
            if (from.inReach) {
                // The lines that stay in the start's pixel column cover the rows between the
                // lowest and the highest of their ends there: being of one colour, as one run
                // they leave the same pixels.
                int top = from.y, bottom = from.y;
                const int first = k;
                for (; k < count && points[k].inReach && points[k].x == from.x; ++k) {
                    top = std::min(top, points[k].y);
                    bottom = std::max(bottom, points[k].y);
                }
                if (k > first)
                    addRun(from.x, top, bottom);
                if (k == count)
                    return;
                if (points[k].inReach) {
                    walk(points[k - 1].x, points[k - 1].y, points[k].x, points[k].y);
                    continue;
                }
            }
            anyLine(exact(k - 1), exact(k), colour);
        }
    }
    /// Writes what is pending; returns the pixels changed since the last call.
    QRect flush();
    /// Forgets what is pending without writing it (the picture is being erased).
    void discard();

private:
    /// Within 2 pixels of the picture, where a line needs no clipping (false for NaN).
    bool inReach(QPointF p) const
    {
        return p.x() >= -2 && p.x() <= m_width + 2 && p.y() >= -2 && p.y() <= m_height + 2;
    }
    /// Within the reach a truncation, corrected below zero, is the floor.
    static int floored(double v)
    {
        const int i = int(v);
        return i - (v < i);
    }
    void anyLine(QPointF from, QPointF to, QRgb colour);
    /// A line between two centre pixels within the reach, in the current colour.
    void walk(int x, int y, int x1, int y1);
    /// Centre pixels `top` to `bottom` of one column, in the current colour.
    void addRun(int column, int top, int bottom)
    {
        if (m_pending && column == m_column && top <= m_bottom + 1 && bottom >= m_top - 1) {
            m_top = std::min(m_top, top);
            m_bottom = std::max(m_bottom, bottom);
            return;
        }
        startSpan(column, top, bottom);
    }
    /// Writes the pending span and makes this one pending.
    void startSpan(int column, int top, int bottom);
    void writeSpan();
    void forgetChanges();
    /// Writes the rectangle of pixels, clipped to the picture.
    void fill(int left, int top, int right, int bottom);

    QImage &m_image;
    int m_width = 0, m_height = 0;
    qsizetype m_stride = 0;
    /// The picture's pixels, from the first write after a flush: until the next flush nothing
    /// else writes or shares the picture.
    uchar *m_bits = nullptr;
    QRgb m_colour = 0;
    bool m_pending = false; ///< a span waits in m_column, m_top to m_bottom
    int m_column = 0, m_top = 0, m_bottom = 0;
    /// The last rectangle written, while nothing else has written the picture since.
    struct Fill {
        int left = 0, top = 0, right = -1, bottom = -1;
        QRgb colour = 0;
        bool valid = false;
    } m_lastFill;
    /// The pixels changed since the last flush, as edges (none while left > right).
    int m_changedLeft = 0, m_changedTop = 0, m_changedRight = -1, m_changedBottom = -1;
};

} // namespace velmora
