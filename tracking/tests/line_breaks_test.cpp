#include "line_breaks.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

/// The lines `text` breaks into when every character is one unit wide and a line holds `width`.
std::vector<std::u16string> linesOf(std::u16string_view text, std::size_t width, std::size_t maxLines)
{
    std::vector<std::u16string> lines;
    const auto fits = [width](std::size_t begin, std::size_t end) { return end - begin <= width; };
    for (const LineSpan &line : breakLines(text, maxLines, fits))
        lines.emplace_back(text.substr(line.begin, line.end - line.begin));
    return lines;
}

} // namespace

TEST(LineBreaks, AtTheLastBlankThatFitsAndAnywhereInAWordTooLongForALine)
{
    using Lines = std::vector<std::u16string>;
    const struct {
        std::u16string text;
        std::size_t width, maxLines;
        Lines lines;
    } cases[] = {
        {u"Live page: http://h:1/", 40, 0, {u"Live page: http://h:1/"}},   // fits: one line, as it is
        {u"", 10, 0, {u""}},
        {u"one two three", 9, 0, {u"one two", u"three"}},
        {u"one two three", 7, 0, {u"one two", u"three"}},              // exactly full
        {u"one two three", 6, 0, {u"one", u"two", u"three"}},
        // An address too long for a line is broken where the line is full; the words go on.
        {u"Live page: http://192.168.100.200:65535/ (warning)", 16, 0,
         {u"Live page:", u"http://192.168.1", u"00.200:65535/", u"(warning)"}},
        // An address that fits a line of its own keeps it whole.
        {u"Live page: http://10.0.0.1:80/?token=ab (made)", 30, 0,
         {u"Live page:", u"http://10.0.0.1:80/?token=ab", u"(made)"}},
        // The blanks at a break show on neither line.
        {u"a  \u00b7  b", 3, 0, {u"a", u"\u00b7", u"b"}},
        {u"word   ", 4, 0, {u"word"}},
        // At most so many lines: the last holds the rest, fitting or not.
        {u"one two three four", 7, 2, {u"one two", u"three four"}},
        {u"one two three four", 7, 1, {u"one two three four"}},
        {u"abcdefgh", 3, 2, {u"abc", u"defgh"}},
        // A line holds at least one character, however narrow it is.
        {u"abc", 0, 0, {u"a", u"b", u"c"}},
        // A character beyond the 16-bit range is never split.
        {u"ab\U0001F52D", 3, 0, {u"ab", u"\U0001F52D"}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE("case " + std::to_string(&c - cases) + ", width " + std::to_string(c.width));
        EXPECT_EQ(linesOf(c.text, c.width, c.maxLines), c.lines);
    }
}

TEST(LineBreaks, EveryCharacterButTheBlanksAtTheBreaksIsShownOnceAtAnyWidth)
{
    const std::u16string text = u"Live page: http://192.168.100.200:65535/?token=f19b82b22aee7f4ed60923408948d16d "
                                u"(token made for this run: the page is open to the network) \u00b7 "
                                u"12 requests refused for a wrong token";
    const auto withoutBlanks = [](std::u16string s) {
        std::erase(s, u' ');
        return s;
    };
    for (std::size_t width = 1; width <= text.size(); ++width) {
        std::u16string shown;
        for (const std::u16string &line : linesOf(text, width, 0)) {
            EXPECT_LE(line.size(), width);
            EXPECT_FALSE(line.empty() || line.front() == u' ' || line.back() == u' ');
            shown += line;
        }
        EXPECT_EQ(withoutBlanks(shown), withoutBlanks(text)) << "width " << width;
    }
}
