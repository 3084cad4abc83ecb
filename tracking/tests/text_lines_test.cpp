#include "text_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {

/// The lines of `text`, each followed by "|" when it had its line end.
std::vector<std::string> linesOf(std::string_view text)
{
    std::vector<std::string> lines;
    TextLines reader(text);
    for (std::string_view line; reader.next(line);) {
        EXPECT_EQ(reader.number(), int(lines.size()) + 1);
        lines.push_back(std::string(line) + (reader.ended() ? "|" : ""));
    }
    return lines;
}

} // namespace

TEST(TextLines, CrLfLfAndALoneCrEachEndALine)
{
    using Lines = std::vector<std::string>;
    const std::pair<std::string, Lines> cases[] = {
        {"a\r\nb\r\n", {"a|", "b|"}},
        {"a\nb\n", {"a|", "b|"}},
        {"a\rb\r", {"a|", "b|"}},
        {"a\r\nb", {"a|", "b"}},          // the last line without its end
        {"a\rb", {"a|", "b"}},
        {"a\r\r\nb", {"a|", "|", "b"}},   // a CR alone, then CR LF
        {"a\n\rb", {"a|", "|", "b"}},     // LF then CR: two ends
        {"a\r\n\r\nb\r", {"a|", "|", "b|"}},
        {"\r", {"|"}},
        {"", {}},
    };
    for (const auto &[text, lines] : cases)
        EXPECT_EQ(linesOf(text), lines) << "text of " << text.size() << " bytes";
}
