/*
 * Plays the rows of a recorded file back through the Link interface, paced by the clock it is
 * given. Opening through set() reads the whole file and starts the timing; after that, a ReadyA
 * poll may raise the next row in m_flags, where get() reads its values. Rows advance only through
 * those polls, and m_next and m_finishedAt tell guiderState() and statusText() how far it has
 * come.
 */
#include "replay_link.h"

#include <QFile>
#include <QFileInfo>

namespace velmora {

namespace {
/// Far more than 15000 rows of three numbers: anything larger is not a tracking data file.
constexpr qint64 MaxFileBytes = 16 * 1024 * 1024;
} // namespace

ReplayLink::ReplayLink(ReplayOptions options, std::function<double()> monotonicSeconds)
    : m_options(std::move(options)), m_now(std::move(monotonicSeconds))
{
    // The negated test also catches NaN, for which a plain `<= 0` would be false.
    if (!(m_options.guideCycleSeconds > 0))
        m_options.guideCycleSeconds = 2.0;
}

std::string ReplayLink::describe() const { return "the replay of " + m_options.file; }

LinkWrite ReplayLink::load()
{
    QFile file(QString::fromStdString(m_options.file));
    if (!file.open(QIODevice::ReadOnly))
        return LinkWrite::failed("Cannot read " + m_options.file + ": " + file.errorString().toStdString());
    if (file.size() > MaxFileBytes)
        return LinkWrite::failed("Cannot replay " + m_options.file + ": it is too large to be a tracking data file");
    const QByteArray bytes = file.readAll();
    if (file.error() != QFileDevice::NoError)
        return LinkWrite::failed("Cannot read " + m_options.file + ": " + file.errorString().toStdString());

    auto parsed = parseReplayRows(std::string_view(bytes.constData(), std::size_t(bytes.size())));
    if (const ReplayParseError *error = std::get_if<ReplayParseError>(&parsed))
        return LinkWrite::failed("Cannot replay " + m_options.file + ": it is not a tracking data file ("
                                 + error->message + ")");
    // Rows are stored only after every check has passed, so a failed load leaves the link closed
    // and a later open reads the file again.
    m_rows = std::move(std::get<std::vector<ReplayRow>>(parsed));
    return LinkWrite::ok();
}

LinkWrite ReplayLink::set(int dispatchId, const LinkValue &)
{
    if (dispatchId == dispid::OpenSwitchA)
        return LinkWrite::ok();
    if (dispatchId != dispid::OpenSwitchB)
        return LinkWrite::failed("the replay has no property " + std::to_string(dispatchId));
    // Opening twice succeeds without reloading, so the replay keeps its position.
    if (m_opened)
        return LinkWrite::ok();
    if (LinkWrite loaded = load(); !loaded)
        return loaded;
    m_opened = true;
    // Opened at 10.0 with a cycle of 2, the first row is due at 12.0.
    m_finishedAt = m_now();
    m_nextDue = m_finishedAt + m_options.guideCycleSeconds;
    return LinkWrite::ok();
}

LinkRead ReplayLink::readyA()
{
    // While a row is still raised the answer stays true and m_next stands still, so slow polling
    // delays rows instead of skipping them.
    if (m_flags.raised())
        return LinkRead::ok(true);
    const double now = m_now();
    if (!m_opened || m_next >= m_rows.size() || now < m_nextDue)
        return LinkRead::ok(false);
    m_flags.raise(m_rows[m_next].x, m_rows[m_next].y);
    ++m_next;
    m_finishedAt = now;
    // Keep the cadence when the ticks keep up; after a pause (no recording) start afresh.
    const double cycle = m_options.guideCycleSeconds;
    // With a cycle of 2 and a row due at 12.0, a poll at 12.3 sets the next to 14.0, so small
    // delays do not add up. A poll at 15.0 sets it to 17.0, so the overdue rows do not come in a
    // burst.
    m_nextDue = now - m_nextDue < cycle ? m_nextDue + cycle : now + cycle;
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
        return LinkRead::failed("a tracking data file holds no temperature");
    default:
        return LinkRead::failed("the replay has no property " + std::to_string(dispatchId));
    }
}

GuiderState ReplayLink::guiderState() const
{
    // m_next reaches the end when the last row is raised, which may be before its values are read.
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
