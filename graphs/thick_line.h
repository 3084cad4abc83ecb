#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace velmora {

/// Draws a solid line 3 pixels wide with rounded ends into a 32-bit image: a round brush
/// of 3 pixels (a pixel and its four neighbours) moved along the line's centre pixels.
/// Far-off ends are clipped first. Returns the pixels it may have changed.
/// The toolkit's wide-pen stroker costs a microsecond a line, too slow for replaying a
/// whole recording at every resize; this costs a few nanoseconds per pixel.
QRect drawThickLine(QImage &image, QPointF from, QPointF to, QRgb colour);

} // namespace velmora
