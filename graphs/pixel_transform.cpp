#include "pixel_transform.h"

namespace velmora {

void PixelTransform::rescale(const UserScale &scale, int width, int height)
{
    m_scale = scale;
    m_width = width;
    m_height = height;
    m_xFactor = m_width / scale.width;
    m_yFactor = m_height / scale.height;
    m_multiply = std::isfinite(m_xFactor) && std::isfinite(m_yFactor) && m_xFactor != 0 && m_yFactor != 0;
}

} // namespace velmora
