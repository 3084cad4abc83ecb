#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>

namespace velmora {

/// Cuts a byte stream into complete lines (ended by LF, a CR before it dropped), with a size
/// bound so a runaway line costs neither memory nor time.
class LineFramer {
public:
    using LineHandler = std::function<void(std::string_view line)>;

    explicit LineFramer(std::size_t maxLineBytes);

    /// Adds received bytes and hands every line they complete to `onLine`, in order.
    /// Empty lines are skipped; a line longer than the bound is skipped up to its LF.
    void feed(std::string_view bytes, const LineHandler &onLine);
    /// Forgets a partial line (the connection ended); true when there was one.
    bool dropPartial();

    /// Lines skipped for being longer than the bound.
    long oversized() const { return m_oversized; }

private:
    std::size_t m_maxLineBytes;
    std::string m_partial;
    bool m_skipping = false; ///< inside an oversized line, waiting for its LF
    long m_oversized = 0;
};

} // namespace velmora
