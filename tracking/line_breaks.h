#pragma once

#include <cstddef>
#include <functional>
#include <string_view>
#include <vector>

namespace velmora {

/// One line of a text broken for a label: its characters [begin, end).
struct LineSpan {
    std::size_t begin = 0;
    std::size_t end = 0;
    bool operator==(const LineSpan &) const = default;
};

/// Whether characters [begin, end) of the text fit on one line.
using FitsOnALine = std::function<bool(std::size_t begin, std::size_t end)>;

/// Breaks a text (UTF-16, as the windows hold it) into lines that each fit a label's width. A
/// line ends at its last blank that lets it fit, and the blanks there are shown on neither
/// line; a word too wide for a whole line (an address, a token) fills the line and goes on in
/// the next. At most `maxLines` lines, 0 for as many as it takes: the last one then holds the
/// rest of the text, whether it fits or not.
std::vector<LineSpan> breakLines(std::u16string_view text, std::size_t maxLines, const FitsOnALine &fits);

} // namespace velmora
