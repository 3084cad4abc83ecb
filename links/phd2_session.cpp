#include "phd2_session.h"

#include <array>
#include <utility>

namespace velmora {

namespace {

/// How an event or an application state changes what PHD2 is doing, for the user.
struct StateText {
    std::string_view name;
    std::string_view text; ///< empty: guiding
};

constexpr std::array<StateText, 12> EventStates = {{
    {"GuideStep", ""},
    {"StartGuiding", ""},
    {"Resumed", ""},
    {"StarLost", "star lost"},
    {"GuidingStopped", "guiding stopped"},
    {"Paused", "guiding paused"},
    {"StartCalibration", "calibrating"},
    {"Calibrating", "calibrating"},
    {"CalibrationFailed", "calibration failed"},
    {"LoopingExposures", "looping exposures, not guiding"},
    {"LoopingExposuresStopped", "not guiding"},
    {"LockPositionLost", "lock position lost, not guiding"},
}};

constexpr std::array<StateText, 7> AppStates = {{
    {"Guiding", ""},
    {"Stopped", "not guiding"},
    {"Selected", "star selected, not guiding"},
    {"Calibrating", "calibrating"},
    {"LostLock", "star lost"},
    {"Paused", "guiding paused"},
    {"Looping", "looping exposures, not guiding"},
}};

template <std::size_t N>
const StateText *find(const std::array<StateText, N> &table, std::string_view name)
{
    for (const StateText &entry : table) {
        if (entry.name == name)
            return &entry;
    }
    return nullptr;
}

} // namespace

Phd2Session::Phd2Session(Phd2SessionOptions options)
    : m_options(options), m_framer(options.maxLineBytes), m_queue(options.queueBound)
{
}

void Phd2Session::connected()
{
    m_online = true;
    m_temperatureAskedAt.reset();
    m_pendingRequestId = -1;
    m_pixelScaleWanted = true; // PHD2 may have restarted with another profile
}

void Phd2Session::disconnected(std::string reason)
{
    m_online = false;
    m_offlineReason = std::move(reason);
    if (m_framer.dropPartial())
        ++m_counters.unreadable;
    m_guiderState.clear();
    m_stateDetail.clear();
    m_settling = false;
    m_dithered = false;
    m_warning.clear();
    m_temperature.reset();
    m_temperatureProblem = "PHD2 is not connected";
    m_pixelScale.reset();
    m_pixelScaleWanted = false;
    m_pendingRequestId = -1;
}

void Phd2Session::receive(std::string_view bytes, double now)
{
    m_framer.feed(bytes, [this, now](std::string_view line) { handleLine(line, now); });
    m_counters.oversized = m_framer.oversized();
}

void Phd2Session::handleLine(std::string_view line, double now)
{
    ++m_counters.lines;
    const Phd2Message message = classifyPhd2Line(line, m_options.axes);
    if (message.kind != Phd2Message::Kind::Malformed) {
        handleMessage(message, now);
        return;
    }
    ++m_counters.unreadable;
    if (message.event == "GuideStep")
        ++m_counters.stepsWithoutOffsets;
    // A line cut off by PHD2's full send buffer runs into the next message, which may be whole.
    if (const std::string_view tail = trailingPhd2Message(line); !tail.empty()) {
        const Phd2Message recovered = classifyPhd2Line(tail, m_options.axes);
        if (recovered.kind != Phd2Message::Kind::Malformed)
            handleMessage(recovered, now);
    }
}

void Phd2Session::handleMessage(const Phd2Message &message, double now)
{
    switch (message.kind) {
    case Phd2Message::Kind::GuideStep:
        ++m_counters.guideSteps;
        // While nobody polls (no recording) only the newest step can matter.
        if (pollingPaused(now)) {
            m_counters.stale += long(m_queue.size());
            m_queue.clear();
        }
        m_queue.push({message.dx, message.dy});
        m_counters.dropped = m_queue.dropped();
        break;
    case Phd2Message::Kind::Reply:
        handleReply(message);
        return;
    case Phd2Message::Kind::UnknownEvent:
        ++m_counters.unknownEvents;
        return;
    case Phd2Message::Kind::Event:
    case Phd2Message::Kind::Malformed:
        break;
    }
    followState(message, now);
}

void Phd2Session::followState(const Phd2Message &message, double now)
{
    const std::string &event = message.event;
    // Settling goes along with guiding: steps still come, and a lost star may interrupt it.
    if (event == "GuidingDithered")
        m_dithered = true;
    if ((event == "SettleBegin" || event == "Settling") && !m_settling) {
        m_settling = true;
        m_settleSince = now;
    }
    if (event == "SettleDone" || event == "StartGuiding" || event == "GuidingStopped" || event == "AppState") {
        m_settling = false;
        m_dithered = false;
    }

    if (event == "Alert" && !message.alertMessage.empty())
        m_warning = message.alertMessage;
    // A new calibration or another profile (another camera or focal length) may change the
    // scale. PHD2 answers in order: a scale request still unanswered gets the new one.
    const bool scaleAsked = m_pendingRequestId >= 0 && m_pendingIsPixelScale;
    if ((event == "CalibrationComplete" || event == "CalibrationDataFlipped" || event == "ConfigurationChange")
        && !scaleAsked)
        m_pixelScaleWanted = true;

    const StateText *state = event == "AppState" ? find(AppStates, message.appState) : find(EventStates, event);
    if (!state)
        return;
    // PHD2 goes on exposing while paused, and may lose the star then: it is still paused.
    if (m_guiderState == "guiding paused" && event == "StarLost")
        return;
    if (state->text.empty())
        m_warning.clear(); // guiding again: what went wrong before is over
    std::string detail;
    if (event == "StarLost" && message.frame)
        detail = " at frame " + std::to_string(*message.frame);
    setState(state->text, std::move(detail), now);
}

void Phd2Session::setState(std::string_view what, std::string detail, double now)
{
    // A state that goes on (a star lost frame after frame) keeps its start and first detail.
    if (what == m_guiderState)
        return;
    m_guiderState = what;
    m_stateDetail = std::move(detail);
    m_stateSince = now;
}

GuiderState Phd2Session::guiderState(double now) const
{
    if (!m_guiderState.empty())
        return {m_guiderState, m_stateDetail, now - m_stateSince, m_warning};
    if (m_settling)
        return {m_dithered ? "settling after a dither" : "settling", "", now - m_settleSince, m_warning};
    return {};
}

void Phd2Session::handleReply(const Phd2Message &message)
{
    if (message.replyId != m_pendingRequestId || m_pendingRequestId < 0)
        return; // not the answer we wait for
    m_pendingRequestId = -1;
    if (m_pendingIsPixelScale) {
        // null (no focal length set in PHD2), an error or a value no scale can have: unknown.
        const bool usable = !message.replyFailed && message.number && *message.number > 0;
        m_pixelScale = usable ? message.number : std::nullopt;
        return;
    }
    if (message.replyFailed || !message.temperature) {
        m_temperature.reset();
        m_temperatureProblem = message.replyError.empty() ? "PHD2 reports no camera temperature"
                                                          : "PHD2: " + message.replyError;
        return;
    }
    m_temperature = message.temperature;
}

bool Phd2Session::requestWaiting(double now)
{
    if (m_pendingRequestId < 0)
        return false;
    if (now - m_requestSentAt < m_options.replyTimeoutSeconds)
        return true;
    // An answer that does not come within the timeout counts as lost: ask again at once.
    if (m_pendingIsPixelScale)
        m_pixelScaleWanted = true;
    else
        m_temperatureAskedAt.reset();
    m_pendingRequestId = -1;
    return false;
}

std::string Phd2Session::sendRequest(std::string (*line)(long long id), double now)
{
    m_pendingRequestId = m_nextRequestId++;
    m_requestSentAt = now;
    return line(m_pendingRequestId);
}

std::optional<std::string> Phd2Session::pixelScaleRequest(double now)
{
    if (!m_online || requestWaiting(now) || !m_pixelScaleWanted)
        return std::nullopt; // one request at a time (a lost one is wanted again)
    m_pixelScaleWanted = false;
    m_pendingIsPixelScale = true;
    return sendRequest(&velmora::pixelScaleRequest, now);
}

std::optional<std::string> Phd2Session::temperatureRequest(double now)
{
    if (!m_online || requestWaiting(now))
        return std::nullopt; // one request at a time
    if (m_pixelScaleWanted)
        return pixelScaleRequest(now);
    if (m_temperatureAskedAt && now - *m_temperatureAskedAt < m_options.temperatureRefreshSeconds)
        return std::nullopt;
    m_temperatureAskedAt = now;
    m_pendingIsPixelScale = false;
    return sendRequest(ccdTemperatureRequest, now);
}

void Phd2Session::recordingStarted(double now)
{
    m_counters.stale += long(m_queue.size());
    m_queue.clear();
    m_lastPoll = now; // polled from now on: the steps to come are the recording's
}

PollResult Phd2Session::poll(double now)
{
    // Steps that came while nobody polled (no recording) are stale; as a guider offers only
    // its latest measurement, only the newest is kept for the first tick.
    if (pollingPaused(now))
        m_counters.stale += long(m_queue.keepNewestOnly());
    m_lastPoll = now;

    if (const std::optional<QueuedStep> step = m_queue.pop())
        return PollResult::measured({step->dx, step->dy});
    if (!m_online)
        return PollResult::failed(m_offlineReason);
    return PollResult::notReady();
}

bool Phd2Session::pollingPaused(double now) const
{
    return !m_lastPoll || now - *m_lastPoll > m_options.pollPauseSeconds;
}

} // namespace velmora
