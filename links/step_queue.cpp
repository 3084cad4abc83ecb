/*
 * Holds guide steps first in, first out, within a bound: push() adds at the back and makes room at
 * the front, where pop() takes.
 */
#include "step_queue.h"

#include <algorithm>

namespace velmora {

// At least 1, because with a bound of 0 push() would pop from an empty deque.
StepQueue::StepQueue(std::size_t bound) : m_bound(std::max<std::size_t>(bound, 1)) {}

void StepQueue::push(const QueuedStep &step)
{
    if (m_steps.size() >= m_bound) {
        m_steps.pop_front();
        ++m_dropped;
    }
    m_steps.push_back(step);
}

std::optional<QueuedStep> StepQueue::pop()
{
    if (m_steps.empty())
        return std::nullopt;
    const QueuedStep step = m_steps.front();
    m_steps.pop_front();
    return step;
}

std::size_t StepQueue::keepNewestOnly()
{
    if (m_steps.size() <= 1)
        return 0;
    const std::size_t discarded = m_steps.size() - 1;
    m_steps.erase(m_steps.begin(), m_steps.end() - 1);
    return discarded;
}

} // namespace velmora
