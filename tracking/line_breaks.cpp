/*
 * Breaks text greedily: each pass of the loop settles one line, measuring only through the
 * caller's fits, and moves begin past it. With room for five characters, "aa bb cc" fails whole,
 * fits up to the blank at 5, and gives {0, 5} and then {6, 8}.
 */
#include "line_breaks.h"

namespace velmora {

namespace {

bool isTrailSurrogate(char16_t c) { return c >= 0xDC00 && c <= 0xDFFF; }

} // namespace

std::vector<LineSpan> breakLines(std::u16string_view text, std::size_t maxLines, const FitsOnALine &fits)
{
    constexpr auto none = std::u16string_view::npos;
    std::vector<LineSpan> lines;
    std::size_t begin = 0;
    for (;;) {
        // The line limit is tested first, so the last allowed line takes the rest unmeasured.
        if ((maxLines != 0 && lines.size() + 1 == maxLines) || fits(begin, text.size())) {
            lines.push_back({begin, text.size()});
            return lines;
        }
        // The last blank before which the line still fits.
        std::size_t cut = none;
        // Requiring blank > begin also keeps blank - 1 from wrapping below zero.
        for (std::size_t blank = text.rfind(u' '); blank != none && blank > begin;
             blank = text.rfind(u' ', blank - 1)) {
            if (fits(begin, blank)) {
                cut = blank;
                break;
            }
        }
        std::size_t end = cut;
        if (cut == none) {
            // No blank will do: as many characters as fit, at least one, a surrogate pair whole.
            end = begin + 1;
            while (end < text.size() && fits(begin, end + 1))
                ++end;
            if (end < text.size() && isTrailSurrogate(text[end]) && end > begin + 1)
                --end;
            cut = end;
        }
        while (end > begin && text[end - 1] == u' ')
            --end;
        lines.push_back({begin, end});
        begin = cut;
        while (begin < text.size() && text[begin] == u' ')
            ++begin;
        // Blanks that end the text are used up by now, so they add no empty line.
        if (begin == text.size())
            return lines;
    }
}

} // namespace velmora
