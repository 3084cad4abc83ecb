#pragma once

#include <string_view>

namespace velmora {

/// The lines of a text file, whichever editor wrote it: a line ends at CR LF, at LF, or at a
/// lone CR (as old Mac editors end lines).
class TextLines {
public:
    explicit TextLines(std::string_view text) : m_rest(text) {}

    /// The next line, without its end; false once the text is used up.
    bool next(std::string_view &line)
    {
        if (m_rest.empty())
            return false;
        const std::size_t end = m_rest.find_first_of("\r\n");
        ++m_number;
        m_ended = end != std::string_view::npos;
        line = m_rest.substr(0, end);
        if (!m_ended) {
            m_rest = {};
            return true;
        }
        const bool crLf = m_rest[end] == '\r' && end + 1 < m_rest.size() && m_rest[end + 1] == '\n';
        m_rest.remove_prefix(end + (crLf ? 2 : 1));
        return true;
    }

    /// The number of the line `next` gave last, from 1.
    int number() const { return m_number; }
    /// True when that line had its line end; the text's last line may not.
    bool ended() const { return m_ended; }

private:
    std::string_view m_rest;
    int m_number = 0;
    bool m_ended = false;
};

} // namespace velmora
