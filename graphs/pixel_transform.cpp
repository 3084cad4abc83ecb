#include "pixel_transform.h"

namespace velmora {

void PixelTransform::rescale(const UserScale &scale, int width, int height)
{
    m_scale = scale;
    m_width = width;
    m_height = height;
    const double xFactor = m_width / scale.width, yFactor = m_height / scale.height;
    m_xFixed = xFactor * 4294967296.0;
    m_yFixed = yFactor * 4294967296.0;
    m_multiply = std::isfinite(m_xFixed) && std::isfinite(m_yFixed) && std::abs(xFactor) > 1e-200 && std::abs(yFactor) > 1e-200;
    m_reachWidth = unsigned(width + 3);
    m_reachHeight = unsigned(height + 3);
}

} // namespace velmora
