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
    if (!(m_options.guideCycleSeconds > 0))
        m_options.guideCycleSeconds = 2.0;
}

std::string ReplayLink::describe() const { return "the replay of " + m_options.file; }

LinkWrite ReplayLink::load()
{
    auto read = readRecording(m_options.file, m_options.axes);
    if (std::string *error = std::get_if<std::string>(&read))
        return LinkWrite::failed(*error);
    Recording &recording = std::get<Recording>(read);
    m_ownPace = recording.timed() && !m_options.guideCycleGiven;
    m_rows = std::move(recording.samples);
    return LinkWrite::ok();
}

double ReplayLink::intervalAfter(std::size_t sample) const
{
    if (!m_ownPace || sample + 1 >= m_rows.size())
        return m_options.guideCycleSeconds;
    return std::clamp(m_rows[sample + 1].seconds - m_rows[sample].seconds, 0.0, LongestGapSeconds);
}

LinkWrite ReplayLink::set(int dispatchId, const LinkValue &)
{
    if (dispatchId == dispid::OpenSwitchA)
        return LinkWrite::ok();
    if (dispatchId != dispid::OpenSwitchB)
        return LinkWrite::failed("the replay has no property " + std::to_string(dispatchId));
    if (m_opened)
        return LinkWrite::ok();
    if (LinkWrite loaded = load(); !loaded)
        return loaded;
    m_opened = true;
    m_finishedAt = m_now();
    m_nextDue = m_finishedAt + m_options.guideCycleSeconds;
    return LinkWrite::ok();
}

LinkRead ReplayLink::readyA()
{
    if (m_flags.raised())
        return LinkRead::ok(true);
    const double now = m_now();
    if (!m_opened || m_next >= m_rows.size() || now < m_nextDue)
        return LinkRead::ok(false);
    m_flags.raise(m_rows[m_next].x, m_rows[m_next].y);
    // Keep the cadence when the ticks keep up; after a pause (no recording) start afresh.
    const double cycle = intervalAfter(m_next);
    m_nextDue = now - m_nextDue < std::max(cycle, m_options.guideCycleSeconds) ? m_nextDue + cycle : now + cycle;
    ++m_next;
    m_finishedAt = now;
    return LinkRead::ok(true);
}

LinkRead ReplayLink::get(int dispatchId)
{
    switch (dispatchId) {
    case dispid::ReadyA:
        return readyA();
    case dispid::ReadyB:
    case dispid::GuiderXError:
    case dispid::GuiderYError:
        return m_flags.read(dispatchId, "the replay has served no row yet");
    case dispid::Temperature:
        return LinkRead::failed("a replayed file holds no temperature");
    default:
        return LinkRead::failed("the replay has no property " + std::to_string(dispatchId));
    }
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
