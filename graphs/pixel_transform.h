#pragma once

#include "drawing_surface.h"
#include "span_line_drawer.h"

#include <QPointF>

#include <cmath>
#include <cstdint>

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
    /// its result is off from toPixels' by far less than a millionth of a pixel, so unless it
    /// lands that near a pixel edge both lie in the same pixel; near an edge toPixels decides.
    /// The result is taken in fixed point, 32 bits below the point and shifted by Bias
    /// pixels, so that the pixel and the nearness to an edge are integer operations.
    PixelPoint pixel(float x, float y) const
    {
        if (m_multiply) {
            const double fx = (double(x) - m_scale.left) * m_xFixed + BiasFixed;
            const double fy = (double(y) - m_scale.top) * m_yFixed + BiasFixed;
            if (!((fx >= 0) & (fx < FixedLimit) & (fy >= 0) & (fy < FixedLimit)))
                return {0, 0, false}; // far off the picture, or not a number
            const auto ix = std::int64_t(fx), iy = std::int64_t(fy);
            if (!(nearEdge(ix) | nearEdge(iy))) {
                const int px = int(ix >> 32) - Bias, py = int(iy >> 32) - Bias;
                return {px, py, bool((unsigned(px + 2) <= m_reachWidth) & (unsigned(py + 2) <= m_reachHeight))};
            }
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
    /// Pixels from -Bias to 2^24 - Bias go the fast way; beyond, a point is off the picture
    /// whichever way it is rounded.
    static constexpr int Bias = 1024;
    static constexpr double BiasFixed = Bias * 4294967296.0, FixedLimit = 16777216.0 * 4294967296.0;
    /// How near a pixel edge, in 2^-32 pixel, the multiplication's result may lie before
    /// toPixels decides: 2^-24 pixel, several times what the two may differ by below 2^24
    /// pixels (also for values so small that they lose precision, which land on an edge).
    static constexpr std::uint32_t EdgeMargin = 256;
    static bool nearEdge(std::int64_t fixed) { return std::uint32_t(std::uint32_t(fixed) + EdgeMargin) < 2 * EdgeMargin; }
    /// Within the int range a truncation, corrected below zero, is the floor.
    static int floored(double v)
    {
        const int i = int(v);
        return i - (v < i);
    }

    UserScale m_scale;
    double m_width = 1, m_height = 1;
    double m_xFixed = 0, m_yFixed = 0; ///< the scale factors, times 2^32
    unsigned m_reachWidth = 0, m_reachHeight = 0; ///< the reach's width and height in pixels, less 1
    bool m_multiply = false; ///< the factors are finite and not 0
};

} // namespace velmora
