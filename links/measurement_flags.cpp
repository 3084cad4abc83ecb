/*
 * Keeps only the latest measurement: raising overwrites the errors, and reading ReadyB consumes
 * the flag but not the errors.
 */
#include "measurement_flags.h"

namespace velmora {

void MeasurementFlags::raise(double x, double y)
{
    m_raised = true;
    m_any = true;
    m_x = x;
    m_y = y;
}

LinkRead MeasurementFlags::read(int dispatchId, const std::string &noneYet)
{
    switch (dispatchId) {
    case dispid::ReadyB: {
        // Copied before clearing, so the first read after raise() gives True, the next False.
        const bool raised = m_raised;
        m_raised = false;
        return LinkRead::ok(raised);
    }
    case dispid::GuiderXError:
    case dispid::GuiderYError:
        if (!m_any)
            return LinkRead::failed(noneYet);
        return LinkRead::ok(dispatchId == dispid::GuiderXError ? m_x : m_y);
    // 28 fails here too; raised() answers it without clearing anything.
    default:
        return LinkRead::failed("no property " + std::to_string(dispatchId));
    }
}

} // namespace velmora
