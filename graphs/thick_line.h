#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace velmora {

/// Draws a solid line 3 pixels wide into a 32-bit image: a brush of 3 by 3 pixels (every
/// pixel within 1.5 pixels of the centre) moved along the line's centre pixels.
/// Far-off ends are clipped first. Returns the pixels it may have changed.
/// The straightforward form, one bounds-checked brush stamp per centre pixel: the reference
/// that `SpanLineDrawer`, which the canvas uses, must match pixel for pixel.
QRect drawThickLine(QImage &image, QPointF from, QPointF to, QRgb colour);

/// Where a line's centre may lie and still touch the image: its rectangle widened by 2.
QRectF lineReach(const QImage &image);

/// Clips a line to a rectangle (Liang-Barsky); false when nothing of it is inside. A clipped
/// end is put exactly on the edge it crosses: far-off ends (a wild error on a fine scale)
/// leave no rounding noise there. Both ends inside: the line is left as it is.
bool clipLine(QPointF &a, QPointF &b, const QRectF &r);

} // namespace velmora
