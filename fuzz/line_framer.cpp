// PHD2 line framing: the same lines and the same count of oversized lines whatever the
// chunking, and exactly those an independent split at LF gives; no line beyond the bound.
#include "chunking.h"
#include "fuzz_check.h"
#include "line_framer.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

struct Framed {
    std::vector<std::string> lines;
    long oversized = 0;
    bool operator==(const Framed &) const = default;
};

/// What framing `stream` must give: the pieces between LFs, one CR before the LF dropped,
/// empty ones skipped; a piece longer than the bound (and its CR) is skipped and counted,
/// also the last, unfinished one. Whether an unfinished, not oversized piece is left over.
Framed expected(std::string_view stream, std::size_t bound, bool &partialLeft)
{
    Framed framed;
    partialLeft = false;
    while (!stream.empty()) {
        const std::size_t lf = stream.find('\n');
        std::string_view piece = stream.substr(0, lf);
        stream = lf == std::string_view::npos ? std::string_view() : stream.substr(lf + 1);
        if (piece.size() > bound + 1) {
            ++framed.oversized;
            continue;
        }
        if (lf == std::string_view::npos) {
            partialLeft = !piece.empty();
            continue;
        }
        if (!piece.empty() && piece.back() == '\r')
            piece.remove_suffix(1);
        if (!piece.empty())
            framed.lines.emplace_back(piece);
    }
    return framed;
}

void feed(LineFramer &framer, std::string_view bytes, Framed &into)
{
    framer.feed(bytes, [&into](std::string_view line) { into.lines.emplace_back(line); });
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view stream(reinterpret_cast<const char *>(data), size);
    std::mt19937_64 random = generatorFor(stream);
    constexpr std::array<std::size_t, 7> Bounds{1, 2, 3, 8, 64, 300, 64 * 1024};
    const std::size_t bound = Bounds[random() % Bounds.size()];

    // The connection breaks once, somewhere: the partial line before the break is forgotten.
    const std::size_t cut = size == 0 ? 0 : random() % (size + 1);
    const std::string_view before = stream.substr(0, cut), after = stream.substr(cut);
    bool partialBefore = false, partialAfter = false;
    Framed model = expected(before, bound, partialBefore);
    const Framed modelAfter = expected(after, bound, partialAfter);
    model.lines.insert(model.lines.end(), modelAfter.lines.begin(), modelAfter.lines.end());
    model.oversized += modelAfter.oversized;

    LineFramer whole(bound), chunked(bound);
    Framed wholeOut, chunkedOut;
    feed(whole, before, wholeOut);
    for (std::string_view chunk : chunksOf(before, random, 1 + random() % 100))
        feed(chunked, chunk, chunkedOut);
    FUZZ_CHECK(whole.dropPartial() == partialBefore, stream);
    FUZZ_CHECK(chunked.dropPartial() == partialBefore, stream);
    feed(whole, after, wholeOut);
    for (std::string_view chunk : chunksOf(after, random, 1 + random() % 100))
        feed(chunked, chunk, chunkedOut);
    wholeOut.oversized = whole.oversized();
    chunkedOut.oversized = chunked.oversized();

    FUZZ_CHECK(chunkedOut == wholeOut, stream);
    FUZZ_CHECK(wholeOut == model, stream);
    for (const std::string &line : wholeOut.lines)
        FUZZ_CHECK(!line.empty() && line.size() <= bound + 1 && line.find('\n') == std::string::npos, line);
    FUZZ_CHECK(whole.dropPartial() == partialAfter, stream);
    return 0;
}
