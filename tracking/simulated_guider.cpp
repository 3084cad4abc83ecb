/*
 * Makes up guide errors from a seeded random generator, on a grid of guide cycles counted from
 * open(). poll() lets freshMeasurementDue() count the completed cycles before makeMeasurement()
 * uses that count, so the two must run in this order. The first poll after opening also fixes the
 * moment the drop-out is timed from, and both poll() and guiderState() see the drop-out through
 * intoDropout().
 */
#include "simulated_guider.h"

#include "watch_text.h"

#include <cmath>
#include <numbers>

namespace velmora {

namespace {
constexpr double SeeingSigmaPx = 0.18;
constexpr double DriftStepPx = 0.01;
constexpr double PeriodicAmplitudePx = 0.3;
constexpr double PeriodicSeconds = 480.0; // a typical worm period
constexpr double JumpChance = 0.03;
constexpr double JumpPx = 1.4; // beyond the default deviation threshold of 0.8
} // namespace

SimulatedGuider::SimulatedGuider(SimulatorOptions options, std::function<double()> monotonicSeconds)
    : m_options(options), m_now(std::move(monotonicSeconds)), m_random(options.seed)
{
    // Written as a negation so that NaN is replaced too: the cycle length is a divisor later.
    if (!(m_options.guideCycleSeconds > 0))
        m_options.guideCycleSeconds = 2.0;
}

std::string SimulatedGuider::describe() const { return "the simulated guider"; }

OpenResult SimulatedGuider::open()
{
    // Opening again keeps the first origin; a later one would put the cycle count below
    // m_delivered and hold measurements back.
    if (!m_opened) {
        m_opened = true;
        m_openedAt = m_now();
    }
    return OpenResult::ok();
}

bool SimulatedGuider::freshMeasurementDue()
{
    if (!m_opened)
        return false;
    const double now = m_now();
    if (!m_firstAsked)
        m_firstAsked = now;
    // With cycles of 2 s, 7 s after opening gives floor(3.5) = 3 cycles due.
    m_dueCycles = long(std::floor((now - m_openedAt) / m_options.guideCycleSeconds));
    if (intoDropout(now)) {
        m_delivered = m_dueCycles; // the cycles of the drop-out are lost
        return false;
    }
    return m_dueCycles > m_delivered;
}

std::optional<double> SimulatedGuider::intoDropout(double now) const
{
    if (!m_firstAsked || !(m_options.dropoutSeconds > 0))
        return std::nullopt;
    const double into = now - *m_firstAsked - m_options.dropoutStartSeconds;
    // The end is exclusive: a drop-out of 60 s starting at 10 s covers 10 but not 70.
    if (into < 0 || into >= m_options.dropoutSeconds)
        return std::nullopt;
    return into;
}

GuiderState SimulatedGuider::guiderState() const
{
    if (const std::optional<double> into = intoDropout(m_now()))
        return {"star lost", " (a simulated drop-out of " + durationText(m_options.dropoutSeconds) + ")",
                *into};
    return {};
}

void SimulatedGuider::makeMeasurement()
{
    // The order of the draws below is part of what a seed gives: moving one changes the
    // measurements.
    std::normal_distribution<double> seeing(0.0, SeeingSigmaPx);
    std::normal_distribution<double> drift(0.0, DriftStepPx);
    std::uniform_real_distribution<double> unit(0.0, 1.0);

    // A cycle that no tick asked for is gone, as with a real guider.
    m_delivered = m_dueCycles;
    const double t = m_delivered * m_options.guideCycleSeconds;
    // The guider keeps pulling the drift back, so it wanders without running away.
    m_driftX = 0.9 * m_driftX + drift(m_random);
    m_driftY = 0.9 * m_driftY + drift(m_random);
    // A quarter period in, at t = 120 s, the sine is 1 and adds the full 0.3 px.
    const double periodic = PeriodicAmplitudePx * std::sin(2 * std::numbers::pi * t / PeriodicSeconds);
    m_x = seeing(m_random) + m_driftX + periodic;
    m_y = seeing(m_random) + m_driftY;
    if (unit(m_random) < JumpChance) {
        const double sign = unit(m_random) < 0.5 ? -1.0 : 1.0;
        (unit(m_random) < 0.5 ? m_x : m_y) += sign * JumpPx;
    }
    m_temperature += 0.02 * (unit(m_random) - 0.45); // cools slowly through the night
}

PollResult SimulatedGuider::poll()
{
    if (!freshMeasurementDue())
        return PollResult::notReady();
    makeMeasurement();
    return PollResult::measured({m_x, m_y});
}

std::optional<double> SimulatedGuider::temperature() { return std::round(m_temperature * 10) / 10; }

} // namespace velmora
