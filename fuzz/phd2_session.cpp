// The PHD2 session fed arbitrary bytes in arbitrary chunks: the same counts, state and guide
// steps whatever the chunking; with ticks, requests, replies and reconnections in between, the
// queue never holds more than its bound and every guide step is accounted for (waiting, taken
// by a tick, dropped or discarded as stale), and every value handed out is finite.
#include "chunking.h"
#include "fuzz_check.h"
#include "phd2_session.h"

#include <array>
#include <cmath>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

using namespace velmora;
using namespace velmora::fuzz;

namespace {

/// The measurements the ticks take from `session` at `now` until none is waiting.
std::vector<std::pair<double, double>> drain(Phd2Session &session, double now)
{
    std::vector<std::pair<double, double>> taken;
    for (PollResult polled = session.poll(now); polled.kind() == PollResult::Kind::Measured;
         polled = session.poll(now)) {
        const Measurement m = polled.measurement();
        FUZZ_CHECK(std::isfinite(m.x) && std::isfinite(m.y), "a guide step's errors");
        taken.emplace_back(m.x, m.y);
    }
    return taken;
}

bool sameCounters(const Phd2Counters &a, const Phd2Counters &b)
{
    return a.lines == b.lines && a.guideSteps == b.guideSteps && a.unreadable == b.unreadable
        && a.oversized == b.oversized && a.unknownEvents == b.unknownEvents && a.dropped == b.dropped
        && a.stale == b.stale;
}

/// Guide steps a tick has taken: those received less those dropped, stale or still waiting.
long takenSteps(const Phd2Session &session)
{
    const Phd2Counters &c = session.counters();
    return c.guideSteps - c.dropped - c.stale - long(session.waitingSteps());
}

Phd2SessionOptions optionsFrom(std::mt19937_64 &random)
{
    constexpr std::array<std::size_t, 4> Bounds{1, 2, 5, 15000};
    constexpr std::array<std::size_t, 3> LineBytes{16, 300, 64 * 1024};
    Phd2SessionOptions options;
    options.queueBound = Bounds[random() % Bounds.size()];
    options.maxLineBytes = LineBytes[random() % LineBytes.size()];
    return options;
}

/// The same stream received whole and in chunks, all at one moment.
void checkChunking(std::string_view stream, std::mt19937_64 &random)
{
    const Phd2SessionOptions options = optionsFrom(random);
    Phd2Session whole(options), chunked(options);
    whole.connected();
    chunked.connected();
    if (random() % 2) { // a recording polls already, so steps queue up instead of going stale
        (void)whole.poll(0);
        (void)chunked.poll(0);
    }
    whole.receive(stream, 0);
    for (std::string_view chunk : chunksOf(stream, random, 1 + random() % 200))
        chunked.receive(chunk, 0);

    FUZZ_CHECK(sameCounters(whole.counters(), chunked.counters()), stream);
    FUZZ_CHECK(whole.guiderState(0) == chunked.guiderState(0), stream);
    FUZZ_CHECK(whole.waitingSteps() == chunked.waitingSteps(), stream);
    FUZZ_CHECK(whole.waitingSteps() <= options.queueBound, stream);
    FUZZ_CHECK(drain(whole, 0) == drain(chunked, 0), stream);
}

/// Ticks, temperature requests and replies, pauses and reconnections between the chunks.
void checkRun(std::string_view stream, std::mt19937_64 &random)
{
    const Phd2SessionOptions options = optionsFrom(random);
    Phd2Session session(options);
    session.connected();
    double now = 0;
    long taken = 0;
    Phd2Counters last;
    for (std::string_view chunk : chunksOf(stream, random, 1 + random() % 300)) {
        session.receive(chunk, now);
        FUZZ_CHECK(takenSteps(session) == taken, stream); // receiving takes nothing

        switch (random() % 8) {
        case 0: now += double(random() % 40); break; // a pause: no recording, or a stall
        case 1: now += 0.2; break;
        case 2: session.disconnected("gone"); break;
        case 3: session.connected(); break;
        case 4:
            if (const std::optional<std::string> request = session.temperatureRequest(now)) {
                const std::size_t id = request->find("\"id\":");
                FUZZ_CHECK(id != std::string::npos && request->size() > 2
                               && request->substr(request->size() - 2) == "\r\n", *request);
                // Sometimes PHD2 answers at once, in the reply's own form.
                if (random() % 2) {
                    const std::string idText = request->substr(id + 5, request->size() - id - 8);
                    session.receive(R"({"jsonrpc":"2.0","result":-5.5,"id":)" + idText + "}\r\n", now);
                }
            }
            break;
        default: break;
        }

        // A tick polls, or reads only the temperature.
        const bool polls = random() % 2;
        if (polls) {
            const PollResult polled = session.poll(now);
            if (polled.kind() == PollResult::Kind::Measured)
                FUZZ_CHECK(std::isfinite(polled.measurement().x) && std::isfinite(polled.measurement().y), stream);
        } else if (const std::optional<double> t = session.temperature()) {
            FUZZ_CHECK(std::isfinite(*t), stream);
        }
        const long nowTaken = takenSteps(session);
        FUZZ_CHECK(nowTaken == taken || (polls && nowTaken == taken + 1), stream);
        taken = nowTaken;

        const Phd2Counters &c = session.counters();
        FUZZ_CHECK(session.waitingSteps() <= options.queueBound, stream);
        FUZZ_CHECK(c.lines >= last.lines && c.guideSteps >= last.guideSteps && c.unreadable >= last.unreadable
                       && c.oversized >= last.oversized && c.unknownEvents >= last.unknownEvents
                       && c.dropped >= last.dropped && c.stale >= last.stale,
                   stream);
        FUZZ_CHECK(c.guideSteps <= c.lines, stream);
        last = c;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t *data, std::size_t size)
{
    const std::string_view stream(reinterpret_cast<const char *>(data), size);
    std::mt19937_64 random = generatorFor(stream);
    checkChunking(stream, random);
    checkRun(stream, random);
    return 0;
}
