/*
 * Splits received bytes at each LF, keeping an unfinished line in m_partial and the skipping of an
 * overlong one in m_skipping from one call to the next. dropPartial() must run between
 * connections, or the new stream's first bytes would be joined to the old one's tail.
 */
#include "line_framer.h"

namespace velmora {

LineFramer::LineFramer(std::size_t maxLineBytes) : m_maxLineBytes(maxLineBytes) {}

void LineFramer::feed(std::string_view bytes, const LineHandler &onLine)
{
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        const std::string_view piece = bytes.substr(0, lf);
        bytes = lf == std::string_view::npos ? std::string_view() : bytes.substr(lf + 1);
        const bool complete = lf != std::string_view::npos;

        if (m_skipping) {
            if (complete)
                m_skipping = false;
            continue;
        }
        if (m_partial.size() + piece.size() > m_maxLineBytes + 1) { // +1: the CR of CR LF
            ++m_oversized;
            m_partial.clear();
            m_skipping = !complete;
            continue;
        }
        if (!complete) {
            m_partial.append(piece);
            continue;
        }

        std::string_view line = piece;
        // A line that arrives whole is passed on without a copy. Either way the view is valid only
        // during the handler call, since m_partial is cleared right after it.
        if (!m_partial.empty()) {
            m_partial.append(piece);
            line = m_partial;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            onLine(line);
        m_partial.clear();
    }
}

bool LineFramer::dropPartial()
{
    const bool had = !m_partial.empty(); // an oversized line was counted already
    m_partial.clear();
    m_skipping = false;
    return had;
}

} // namespace velmora
