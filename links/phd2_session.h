#pragma once

#include "line_framer.h"
#include "link.h"
#include "phd2_message.h"
#include "step_queue.h"

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// What happened on the PHD2 connection, for the user and for tests.
struct Phd2Counters {
    long lines = 0;         ///< complete lines read
    long guideSteps = 0;    ///< GuideStep events received
    long unreadable = 0;    ///< lines skipped: not JSON, cut off, or a GuideStep without its offsets
    long stepsWithoutOffsets = 0; ///< of those, GuideSteps without the chosen axes' two offsets
    long oversized = 0;     ///< lines skipped for their size
    long unknownEvents = 0; ///< events this program does not know, skipped
    long dropped = 0;       ///< guide steps dropped because the queue was full
    long stale = 0;         ///< guide steps discarded as stale: from before a recording, or a pause in polling
};

/// Tuning of a PHD2 session.
struct Phd2SessionOptions {
    std::size_t maxLineBytes = 64 * 1024;   ///< PHD2's lines are under 1 KB
    std::size_t queueBound = 15000;         ///< a whole sample table's worth
    double temperatureRefreshSeconds = 10;  ///< a camera's temperature changes slowly
    double replyTimeoutSeconds = 15;        ///< after this a request counts as lost
    double pollPauseSeconds = 10;           ///< longer than the slowest polling period
    GuideAxes axes = GuideAxes::Camera;     ///< a guide step's dx, dy or its RA and Dec distances
};

/// The PHD2 link without its socket: takes the received bytes and the connection's ups and
/// downs, and answers the engine's polls. Each GuideStep is one fresh measurement: it waits
/// in a bounded queue and is handed out, one per tick, in order.
class Phd2Session {
public:
    explicit Phd2Session(Phd2SessionOptions options = {});

    /// A fresh connection: the temperature will be asked again.
    void connected();
    /// The connection ended: a partial line and the temperature are forgotten; the steps
    /// already received still wait for their ticks. `reason` is what reads fail with once
    /// those are taken.
    void disconnected(std::string reason);
    /// Bytes read from the socket at `now` (monotonic seconds).
    void receive(std::string_view bytes, double now);

    /// A recording starts at `now`: the steps waiting from before are discarded as stale, and
    /// every step from now on waits for its tick.
    void recordingStarted(double now);

    /// The next waiting guide step as the tick polls it, `now` in monotonic seconds; fails
    /// with the reason given to disconnected() when none waits and the connection is down.
    PollResult poll(double now);
    /// PHD2's latest camera temperature, when it has reported one on this connection.
    std::optional<double> temperature() const { return m_temperature; }
    /// Why there is no temperature, when there is none.
    const std::string &temperatureProblem() const { return m_temperatureProblem; }
    /// The request line to send for the temperature when one is due, one request at a time
    /// (a wanted pixel scale goes first: see pixelScaleRequest()).
    std::optional<std::string> temperatureRequest(double now);
    /// PHD2's pixel scale in arcseconds per pixel, as it answered on this connection; nothing
    /// before it answered, when it has none (no focal length) or answered with an error.
    std::optional<double> pixelScale() const { return m_pixelScale; }
    /// The request line to send for the pixel scale when it is wanted and no other request
    /// waits for its answer: on every new connection, and whenever PHD2 says its calibration
    /// or its profile changed.
    std::optional<std::string> pixelScaleRequest(double now);

    const Phd2Counters &counters() const { return m_counters; }
    /// What PHD2 is doing when it is not simply guiding ("star lost" at a frame, "guiding
    /// paused", "settling after a dither"...) and for how long at `now`; empty while it
    /// guides or before it has said.
    GuiderState guiderState(double now) const;
    /// Guide steps waiting for a tick.
    std::size_t waitingSteps() const { return m_queue.size(); }

private:
    void handleLine(std::string_view line, double now);
    void handleMessage(const Phd2Message &message, double now);
    void handleReply(const Phd2Message &message);
    bool requestWaiting(double now);
    std::string sendRequest(std::string (*line)(long long id), double now);
    void followState(const Phd2Message &message, double now);
    void setState(std::string_view what, std::string detail, double now);
    bool pollingPaused(double now) const;

    Phd2SessionOptions m_options;
    LineFramer m_framer;
    StepQueue m_queue;
    Phd2Counters m_counters;
    bool m_online = false;
    std::string m_offlineReason = "PHD2 is not connected";
    std::string m_guiderState;  ///< empty: guiding
    std::string m_stateDetail;  ///< e.g. " at frame 812"
    double m_stateSince = 0;
    bool m_settling = false;    ///< between SettleBegin and SettleDone
    bool m_dithered = false;    ///< a dither started this settling
    double m_settleSince = 0;
    std::string m_warning;      ///< PHD2's latest warning or error since it last guided

    std::optional<double> m_lastPoll; ///< when the tick last asked for a measurement

    std::optional<double> m_temperature;
    std::string m_temperatureProblem = "PHD2 has not reported a camera temperature";
    std::optional<double> m_temperatureAskedAt;
    std::optional<double> m_pixelScale;
    bool m_pixelScaleWanted = false;

    long long m_nextRequestId = 1;
    long long m_pendingRequestId = -1; ///< the request waiting for its answer; -1: none
    bool m_pendingIsPixelScale = false;
    double m_requestSentAt = 0;
};

} // namespace velmora
