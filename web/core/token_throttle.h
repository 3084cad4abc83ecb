#pragma once

#include <cstdint>
#include <map>
#include <string>

namespace velmora {

/// Slows down guessing the live page's token: each address that sent a wrong token waits a
/// little longer for every further refusal (100 ms, doubling up to 3 s), and forgets after a
/// minute without one. Until its wait is over, none of the address's requests is answered,
/// right or wrong, so guessing on many connections at once is no faster and a right guess is
/// not told by its speed. Counts every refusal for the status line.
class TokenThrottle {
public:
    static constexpr std::int64_t FirstDelayMs = 100;
    static constexpr std::int64_t MaxDelayMs = 3000;
    static constexpr std::int64_t ForgetMs = 60000;
    /// Addresses remembered at most; the one quiet longest goes first.
    static constexpr std::size_t MaxAddresses = 1024;

    /// Notes a refusal of `address` at `nowMs`; how long its answer waits.
    std::int64_t refuse(const std::string &address, std::int64_t nowMs);

    /// How long `address` still waits at `nowMs` before its next request is looked at; 0: none.
    std::int64_t waitMs(const std::string &address, std::int64_t nowMs) const;

    /// Refusals since the start.
    long refusals() const { return m_refusals; }

private:
    struct Record {
        int refusals = 0;
        std::int64_t lastMs = 0;
        std::int64_t untilMs = 0; ///< the address's requests wait until then
    };
    std::map<std::string, Record> m_addresses;
    long m_refusals = 0;
};

} // namespace velmora
