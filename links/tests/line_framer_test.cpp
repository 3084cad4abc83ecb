/*
 * Checks how LineFramer cuts a byte stream into lines: wherever the chunks break, an ended line
 * comes out without its line end, while empty and overlong lines are left out. The helper feeds a
 * framer that the caller owns, so a partial line and the oversized count carry over from one call
 * to the next.
 */
#include "line_framer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace velmora;

namespace {
std::vector<std::string> frame(LineFramer &framer, const std::vector<std::string> &chunks)
{
    std::vector<std::string> lines;
    for (const std::string &chunk : chunks)
        framer.feed(chunk, [&lines](std::string_view line) { lines.emplace_back(line); });
    return lines;
}
} // namespace

TEST(LineFramer, CompleteLinesOnlyWhateverTheChunks)
{
    struct Case {
        std::vector<std::string> chunks;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {{"one\r\ntwo\r\n"}, {"one", "two"}},
        {{"o", "ne\r", "\ntw", "o\n"}, {"one", "two"}},   // CR LF split between chunks
        {{"a\n\r\n\nb\r\n"}, {"a", "b"}},                // empty lines are no lines
        {{"done\r\nhalf"}, {"done"}},                    // a line without its end waits
        {{"x\ry\r\n"}, {"x\ry"}},                        // only the CR before LF goes
    };
    for (const Case &c : cases) {
        // A new framer for each case, so the unfinished "half" cannot run into the next one.
        LineFramer framer(100);
        EXPECT_EQ(frame(framer, c.chunks), c.lines) << c.chunks.front();
        EXPECT_EQ(framer.oversized(), 0);
    }
}

TEST(LineFramer, SkipsAnOversizedLineAndCarriesOn)
{
    LineFramer framer(10);
    EXPECT_EQ(frame(framer, {"0123456789\r\n"}), std::vector<std::string>{"0123456789"}); // at the bound
    EXPECT_EQ(framer.oversized(), 0);

    // A megabyte line arriving in pieces, between two good ones.
    std::vector<std::string> chunks{"first\r\n"};
    for (int i = 0; i < 1024; ++i)
        chunks.push_back(std::string(1024, 'x'));
    chunks.push_back("tail of the long one\r\nnext\r\n");
    EXPECT_EQ(frame(framer, chunks), (std::vector<std::string>{"first", "next"}));
    // Counted per line, not per chunk: 1024 pieces and the 20-character tail make one line of
    // 1,048,596 characters.
    EXPECT_EQ(framer.oversized(), 1);

    EXPECT_EQ(frame(framer, {std::string(50, 'y') + "\nok\n"}), std::vector<std::string>{"ok"});
    EXPECT_EQ(framer.oversized(), 2);
}

TEST(LineFramer, DropsThePartialLineOfAnEndedConnection)
{
    LineFramer framer(100);
    EXPECT_TRUE(frame(framer, {"cut off"}).empty());
    EXPECT_TRUE(framer.dropPartial());
    // The first call already discarded "cut off"; if it were still held, the next line would come
    // out as "cut offfresh".
    EXPECT_FALSE(framer.dropPartial());
    EXPECT_EQ(frame(framer, {"fresh\r\n"}), std::vector<std::string>{"fresh"});
}
