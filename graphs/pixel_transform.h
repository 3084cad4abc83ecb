#pragma once

#include "drawing_surface.h"
#include "span_line_drawer.h"

#include <QPointF>

#include <cmath>

namespace velmora {

/// Where points in user coordinates land in a picture: the point in pixels, and for the line
/// drawer the pixel it lies in, worked out without a division.
class PixelTransform {
public:
    PixelTransform() { rescale({}, 1, 1); }
    /// A new scale or a new picture size.
    void rescale(const UserScale &scale, int width, int height);

    QPointF toPixels(float x, float y) const
    {
        return {(double(x) - m_scale.left) * m_width / m_scale.width,
                (double(y) - m_scale.top) * m_height / m_scale.height};
    }

    /// What toPixels gives, floored, with whether it lies within the lines' reach (2 pixels
    /// around the picture). A multiplication by the scale factor stands in for the division:
    /// its result is off from toPixels' by a few units in the last place at most, so unless it
    /// lands that near a pixel edge both lie in the same pixel; near an edge toPixels decides.
    PixelPoint pixel(float x, float y) const
    {
        if (m_multiply) {
            const double px = (double(x) - m_scale.left) * m_xFactor, py = (double(y) - m_scale.top) * m_yFactor;
            if (!(std::abs(px) < FarOff && std::abs(py) < FarOff))
                return {0, 0, false}; // far off the picture, or not a number
            const int x0 = floored(px), y0 = floored(py);
            if (!nearEdge(px, x0) && !nearEdge(py, y0))
                return {x0, y0, px >= -2 && px <= m_width + 2 && py >= -2 && py <= m_height + 2};
        }
        return pixelOf(toPixels(x, y));
    }

    /// The pixel a point in pixels lies in, and whether it lies within the reach.
    PixelPoint pixelOf(QPointF p) const
    {
        if (!(p.x() >= -2 && p.x() <= m_width + 2 && p.y() >= -2 && p.y() <= m_height + 2))
            return {0, 0, false};
        return {floored(p.x()), floored(p.y()), true};
    }

private:
    /// Beyond this many pixels a point is off the picture whichever way it is rounded.
    static constexpr double FarOff = 1e9;
    /// Within the int range a truncation, corrected below zero, is the floor.
    static int floored(double v)
    {
        const int i = int(v);
        return i - (v < i);
    }
    /// Whether v, whose floor is f, lies within rounding of a whole number. The margin is
    /// several times the two computations' worst difference, and also covers values so small
    /// that they lose relative precision.
    static bool nearEdge(double v, int f)
    {
        const double margin = std::abs(v) * 1e-14 + 1e-200;
        const double above = v - f;
        return above <= margin || 1 - above <= margin;
    }

    UserScale m_scale;
    double m_width = 1, m_height = 1;
    double m_xFactor = 1, m_yFactor = 1;
    bool m_multiply = false; ///< the factors are finite and not 0
};

} // namespace velmora
