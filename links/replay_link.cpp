/*
 * Serves the rows of a recording one at a time, paced by the clock it is given. open() loads the
 * file and sets the first due time; a poll() that finds that time reached hands out one row and
 * works out when the next is due. Once m_next reaches the row count, guiderState() reports the
 * end.
 */
#include "replay_link.h"

#include <QFileInfo>

#include <algorithm>

namespace velmora {

namespace {
/// Longer than the longest sequence delay Setup accepts: a gap this long starts a new
/// sequence whatever the delay, so a guide log's gaps between nights need not be waited out.
constexpr double LongestGapSeconds = 1001;
} // namespace

ReplayLink::ReplayLink(ReplayOptions options, std::function<double()> monotonicSeconds)
    : m_options(std::move(options)), m_now(std::move(monotonicSeconds))
{
    // Written as a negation so that NaN gets the default too.
    if (!(m_options.guideCycleSeconds > 0))
        m_options.guideCycleSeconds = 2.0;
}

std::string ReplayLink::describe() const { return "the replay of " + m_options.file; }

OpenResult ReplayLink::load()
{
    auto read = readRecording(m_options.file, m_options.axes);
    if (std::string *error = std::get_if<std::string>(&read))
        return OpenResult::failed(*error);
    Recording &recording = std::get<Recording>(read);
    m_ownPace = recording.timed() && !m_options.guideCycleGiven;
    m_rows = std::move(recording.samples);
    return OpenResult::ok();
}

double ReplayLink::intervalAfter(std::size_t sample) const
{
    if (!m_ownPace || sample + 1 >= m_rows.size())
        return m_options.guideCycleSeconds;
    // A time that runs backwards counts as 0, which makes the next row due at once; a gap of 5000
    // s becomes 1001 s.
    return std::clamp(m_rows[sample + 1].seconds - m_rows[sample].seconds, 0.0, LongestGapSeconds);
}

OpenResult ReplayLink::open()
{
    if (m_opened)
        return OpenResult::ok();
    // A failed load leaves m_opened false, so a later open() reads the file again.
    if (OpenResult loaded = load(); !loaded)
        return loaded;
    m_opened = true;
    m_finishedAt = m_now();
    m_nextDue = m_finishedAt + m_options.guideCycleSeconds;
    return OpenResult::ok();
}

PollResult ReplayLink::poll()
{
    const double now = m_now();
    if (!m_opened || m_next >= m_rows.size() || now < m_nextDue)
        return PollResult::notReady();
    const Measurement row{m_rows[m_next].x, m_rows[m_next].y};
    // Keep the cadence when the ticks keep up; after a pause (no recording) start afresh.
    const double cycle = intervalAfter(m_next);
    // With a cycle of 2 and a row due at 10, a poll at 10.5 sets the next to 12, while one at 13
    // is too late to keep step and sets 15. The larger of the two cycles is the allowance, so
    // closely spaced frames can still catch up.
    m_nextDue = now - m_nextDue < std::max(cycle, m_options.guideCycleSeconds) ? m_nextDue + cycle : now + cycle;
    ++m_next;
    m_finishedAt = now;
    return PollResult::measured(row);
}

GuiderState ReplayLink::guiderState() const
{
    if (!m_opened || m_next < m_rows.size())
        return {};
    return {"finished", " after " + std::to_string(m_rows.size()) + (m_rows.size() == 1 ? " row" : " rows"),
            m_now() - m_finishedAt};
}

std::string ReplayLink::statusText() const
{
    if (!m_opened)
        return {};
    const std::string name = QFileInfo(QString::fromStdString(m_options.file)).fileName().toStdString();
    if (m_next >= m_rows.size())
        return {};
    return "Replay of " + name + ": " + std::to_string(m_next) + " of " + std::to_string(m_rows.size()) + " rows";
}

} // namespace velmora
