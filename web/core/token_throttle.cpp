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
    const int doublings = std::min(record.refusals, 16);
    ++record.refusals;
    return std::min(FirstDelayMs << doublings, MaxDelayMs);
}

} // namespace velmora
