/*
 * Keeps one record per refused address and derives its waiting time from the number of refusals.
 * Times come from the caller and must share one clock.
 */
#include "token_throttle.h"

#include <algorithm>

namespace velmora {

std::int64_t TokenThrottle::refuse(const std::string &address, std::int64_t nowMs)
{
    ++m_refusals;
    auto it = m_addresses.find(address);
    if (it != m_addresses.end() && nowMs - it->second.lastMs > ForgetMs) {
        m_addresses.erase(it);
        it = m_addresses.end();
    }
    if (it == m_addresses.end()) {
        // Makes room before inserting, so the map never exceeds MaxAddresses.
        if (m_addresses.size() >= MaxAddresses) {
            const auto quietest = std::min_element(m_addresses.begin(), m_addresses.end(), [](const auto &a, const auto &b) {
                return a.second.lastMs < b.second.lastMs;
            });
            m_addresses.erase(quietest);
        }
        it = m_addresses.emplace(address, Record{}).first;
    }
    Record &record = it->second;
    record.lastMs = nowMs;
    // Successive delays are 100, 200, 400, 800, 1600, then 3000 ms. The cap at 16 keeps the shift
    // from overflowing before the minimum is taken.
    const int doublings = std::min(record.refusals, 16);
    ++record.refusals;
    const std::int64_t delay = std::min(FirstDelayMs << doublings, MaxDelayMs);
    record.untilMs = nowMs + delay;
    return delay;
}

std::int64_t TokenThrottle::waitMs(const std::string &address, std::int64_t nowMs) const
{
    const auto it = m_addresses.find(address);
    return it == m_addresses.end() ? 0 : std::max<std::int64_t>(0, it->second.untilMs - nowMs);
}

} // namespace velmora
