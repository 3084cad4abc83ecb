#pragma once

#include "link.h"

#include <string>

namespace velmora {

/// The two readiness flags of one fresh measurement and its X and Y errors: raised for a
/// measurement, 28 reads True until 52 has read True once; 50 and 51 give its errors.
class MeasurementFlags {
public:
    /// True while 28 reads True (52 not yet read).
    bool raised() const { return m_raised; }
    /// A fresh measurement: both flags will read True once for it.
    void raise(double x, double y);
    /// The raised measurement is not to be taken after all (its errors stay readable).
    void lower() { m_raised = false; }
    /// Reads 52, 50 or 51; `noneYet` is the reason 50 and 51 fail before any measurement.
    LinkRead read(int dispatchId, const std::string &noneYet);

private:
    bool m_raised = false;
    bool m_any = false;
    double m_x = 0, m_y = 0;
};

} // namespace velmora
