#pragma once

#include <QImage>
#include <QPointF>
#include <QRect>

namespace velmora {

/// Draws a solid line 3 pixels wide into a 32-bit image: a brush of 3 by 3 pixels (every
/// pixel within 1.5 pixels of the centre) moved along the line's centre pixels.
/// Far-off ends are clipped first. Returns the pixels it may have changed.
/// The toolkit's wide-pen stroker costs a microsecond a line, too slow for replaying a
/// whole recording at every resize; this costs a few nanoseconds per pixel.
QRect drawThickLine(QImage &image, QPointF from, QPointF to, QRgb colour);

} // namespace velmora
