#pragma once

#include "link.h"

#include <cstdint>
#include <functional>
#include <optional>
#include <random>

namespace velmora {

/// Options of the built-in simulated guider.
struct SimulatorOptions {
    double guideCycleSeconds = 2.0;
    std::uint32_t seed = 1;
    /// A drop-out, as a lost star gives: no measurements for `dropoutSeconds`, starting
    /// `dropoutStartSeconds` after a measurement was first asked for (the first recording
    /// polls it). None when 0 long.
    double dropoutStartSeconds = 0;
    double dropoutSeconds = 0;
};

/// A guider that stands in for the real one, behind the same link contract:
/// a fresh measurement every guide cycle (handed out by the first poll after it), errors
/// from seeing noise, slow drift, a periodic error and now and then a jump, and a slowly
/// drifting temperature. The same seed and times give the same measurements.
class SimulatedGuider : public Link {
public:
    /// `monotonicSeconds` is a steady time source (seconds, any origin).
    SimulatedGuider(SimulatorOptions options, std::function<double()> monotonicSeconds);

    OpenResult open() override;
    PollResult poll() override;
    std::optional<double> temperature() override;
    std::string describe() const override;
    /// "star lost" during the drop-out.
    GuiderState guiderState() const override;

private:
    bool freshMeasurementDue();
    /// Seconds since the drop-out began at `now`, or nothing outside it.
    std::optional<double> intoDropout(double now) const;
    void makeMeasurement();

    SimulatorOptions m_options;
    std::function<double()> m_now;
    std::mt19937 m_random;
    bool m_opened = false;
    double m_openedAt = 0;
    long m_delivered = 0;   ///< guide cycles already delivered
    long m_dueCycles = 0;   ///< guide cycles completed by now
    std::optional<double> m_firstAsked; ///< when a measurement was first asked for
    double m_x = 0, m_y = 0;
    double m_driftX = 0, m_driftY = 0;
    double m_temperature = -10.3;
};

} // namespace velmora
