#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace velmora {

/// Draws 3-pixel lines into a 32-bit image with exactly the pixels of `drawThickLine`, fast
/// enough to replay a whole recording at every resize. A line's centre pixels are walked
/// a pixel column at a time, not a pixel at a time; what consecutive lines of one colour
/// cover in one column is merged into a single vertical span, and a span is written once,
/// with its rows clipped to the picture instead of checking every pixel. Lines of another
/// colour first write what is pending, so the order of colours stays as drawn.
class SpanLineDrawer {
public:
    explicit SpanLineDrawer(QImage &image) : m_image(image) { imageResized(); }
    /// To be called when the image was given another size (pending lines are forgotten).
    void imageResized();

    void line(QPointF from, QPointF to, QRgb colour);
    /// Writes what is pending; returns the pixels changed since the last call.
    QRect flush();
    /// Forgets what is pending without writing it (the picture is being erased).
    void discard();

private:
    /// Centre pixels `top` to `bottom` of one column, in the current colour.
    void addRun(int column, int top, int bottom);
    void writeSpan();
    /// Writes the rectangle of pixels, clipped to the picture.
    void fill(int left, int top, int right, int bottom);

    QImage &m_image;
    int m_width = 0, m_height = 0;
    qsizetype m_stride = 0;
    QRgb m_colour = 0;
    bool m_pending = false; ///< a span waits in m_column, m_top to m_bottom
    int m_column = 0, m_top = 0, m_bottom = 0;
    QRect m_changed;
};

} // namespace velmora
