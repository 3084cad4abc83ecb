#pragma once

#include <cstddef>
#include <deque>
#include <optional>

namespace velmora {

/// One guide step received from the guider and not yet taken by a tick.
struct QueuedStep {
    double dx = 0, dy = 0; ///< pixels, along the camera's X and Y or the mount's RA and Dec
};

/// Guide steps waiting for the ticks, oldest first, never more than `bound` of them: when a
/// step comes to a full queue the oldest is dropped and counted, so what waits stays current.
class StepQueue {
public:
    explicit StepQueue(std::size_t bound);

    void push(const QueuedStep &step);
    /// The oldest waiting step, taken out of the queue.
    std::optional<QueuedStep> pop();
    /// Keeps only the newest step; gives the number discarded.
    std::size_t keepNewestOnly();
    void clear() { m_steps.clear(); }

    std::size_t size() const { return m_steps.size(); }
    std::size_t bound() const { return m_bound; }
    /// Steps dropped because the queue was full.
    long dropped() const { return m_dropped; }

private:
    std::size_t m_bound;
    std::deque<QueuedStep> m_steps;
    long m_dropped = 0;
};

} // namespace velmora
