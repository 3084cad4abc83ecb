/*
 * Decodes Ekos' bus arguments, queues the guide errors in arcseconds and turns them into pixels
 * one frame per poll. KStars' presence, the guide module and its state build on each other: a
 * change of KStars clears the other two, and a valid frame or state proves the module. Arguments
 * that do not decode change nothing but the malformed count. The session has no clock of its own,
 * so callers must pass times from one steady source for the durations to be right.
 */
#include "ekos_session.h"

#include "numbers.h"

#include <cctype>
#include <cmath>
#include <cstdio>

namespace velmora {

namespace {

std::string counted(long n, const std::string &one, const std::string &many)
{
    return std::to_string(n) + " " + (n == 1 ? one : many);
}

/// The scale as the status line says it: "1.5", "0.25", "2".
std::string scaleText(double value)
{
    char text[32];
    std::snprintf(text, sizeof text, "%.6g", value);
    return text;
}

bool usableScale(double arcsecPerPixel) { return std::isfinite(arcsecPerPixel) && arcsecPerPixel > 0; }

} // namespace

std::string ekosStateName(EkosGuideState state)
{
    // Indexed by the enum's value: a new state needs its name at the same position and
    // EkosGuideStateCount raised with it. A raised count without a name would leave a null pointer
    // here.
    static const char *const names[EkosGuideStateCount] = {
        "Idle",      "Aborted",     "Connected",  "Disconnected",      "Capturing",
        "Looping",   "Subtracting", "Subframing", "Selecting star",    "Calibrating",
        "Calibration error", "Calibrated", "Guiding", "Suspended",     "Reacquiring",
        "Dithering", "Manual Dithering", "Dithering error", "Dithering successful", "Settling",
    };
    const int index = int(state);
    return index >= 0 && index < EkosGuideStateCount ? names[index] : "Unknown";
}

BusValue BusValue::structure(std::vector<BusValue> fields)
{
    // Builds the D-Bus form of a structure, the fields' signatures in parentheses: a single int32
    // gives "(i)".
    std::string signature = "(";
    for (const BusValue &field : fields)
        signature += field.signature;
    return {Type::Struct, 0, std::move(fields), signature + ")"};
}

std::optional<Measurement> decodeAxisDelta(const std::vector<BusValue> &arguments)
{
    if (arguments.size() != 2)
        return std::nullopt;
    // One bad value rejects the pair, so a measurement never mixes a good axis with a made-up one.
    for (const BusValue &value : arguments)
        if (value.type != BusValue::Type::Double || !std::isfinite(value.number))
            return std::nullopt;
    return Measurement{arguments[0].number, arguments[1].number};
}

std::optional<EkosGuideState> decodeGuideState(const std::vector<BusValue> &arguments)
{
    if (arguments.size() != 1)
        return std::nullopt;
    const BusValue *value = &arguments[0];
    if (value->type == BusValue::Type::Struct && value->fields.size() == 1)
        value = &value->fields[0];
    // The range is checked before the cast, so a decoded state can always be used to look up its
    // name.
    if (value->type != BusValue::Type::Int32 || value->number < 0 || value->number >= EkosGuideStateCount)
        return std::nullopt;
    return EkosGuideState(int(value->number));
}

// Needs a positive, finite scale, which poll() checks first. For 1.5 arcsec at 2 arcsec/pixel the
// quotient 0.75 scales back to exactly 1.5 and is returned at once; the search matters only when
// rounding to single precision misses the wanted number.
double pixelsFor(double arcsec, double arcsecPerPixel)
{
    // The engine takes the pixels in single precision and scales them back in it: not every
    // single-precision number is such a product, so the nearest quotient and its neighbours are
    // tried for the exact one, else the closest that shows the same thousandths.
    const float wanted = float(arcsec);
    const float shown = roundToThousandths(wanted);
    const float first = float(arcsec / arcsecPerPixel);
    // The plain quotient remains the answer when no candidate shows the wanted thousandths.
    float best = first;
    double bestGap = HUGE_VAL;
    float down = first, up = first;
    // In the first step up and down are both the quotient itself. The other seven move one
    // representable number further out on each side, so 15 different values are tried at most.
    for (int step = 0; step < 8; ++step) {
        for (const float candidate : {up, down}) {
            const float back = float(double(candidate) * arcsecPerPixel);
            if (back == wanted)
                return candidate;
            const double gap = std::fabs(double(back) - double(wanted));
            // Showing the same thousandths comes before being close: a nearer value that rounds to
            // another thousandth is passed over. On equal gaps the earlier candidate stays.
            if (roundToThousandths(back) == shown && gap < bestGap) {
                best = candidate;
                bestGap = gap;
            }
        }
        up = std::nextafter(up, HUGE_VALF);
        down = std::nextafter(down, -HUGE_VALF);
    }
    return best;
}

// A bound of 0 becomes 1, because axisDelta() removes the front frame once the bound is reached
// and with 0 would do so on an empty queue.
EkosSession::EkosSession(std::size_t queueBound) : m_bound(queueBound == 0 ? 1 : queueBound) {}

void EkosSession::kstarsRunning(bool running, double now)
{
    m_kstars = running;
    m_module.reset(); // a KStars that went or came shows its guide module afresh
    m_state.reset();
    m_stateSince = now;
}

void EkosSession::guideModule(bool started, double now)
{
    // An unknown module equals neither true nor false, so the first answer is recorded whichever
    // it is.
    if (m_module == started)
        return;
    m_module = started;
    if (!started) {
        m_state.reset();
        m_stateSince = now;
    }
}

void EkosSession::axisDelta(const std::vector<BusValue> &arguments, double now)
{
    const std::optional<Measurement> frame = decodeAxisDelta(arguments);
    if (!frame) {
        ++m_counters.malformed;
        return;
    }
    guideModule(true, now); // a frame is proof enough of the module
    ++m_counters.frames;
    // The oldest frame gives way: with a bound of 3 and frames 1, 2, 3 waiting, a fourth leaves 2,
    // 3, 4.
    if (m_frames.size() >= m_bound) {
        m_frames.pop_front(); // what waits stays current
        ++m_counters.dropped;
    }
    m_frames.push_back(*frame);
}

void EkosSession::status(const std::vector<BusValue> &arguments, double now)
{
    const std::optional<EkosGuideState> state = decodeGuideState(arguments);
    if (!state) {
        ++m_counters.malformed;
        return;
    }
    guideModule(true, now);
    setState(*state, now);
}

void EkosSession::setState(EkosGuideState state, double now)
{
    if (m_state == state)
        return; // a state that goes on keeps its start
    m_state = state;
    m_stateSince = now;
}

void EkosSession::recordingStarted()
{
    // Counted apart from dropped frames, so the status line does not report them as lost to a full
    // queue.
    m_counters.stale += long(m_frames.size());
    m_frames.clear();
}

PollResult EkosSession::poll(double arcsecPerPixel)
{
    // Both checks come before the frame is removed. A bad scale fails only when a frame is
    // waiting, and that frame stays queued until the setting is usable.
    if (m_frames.empty())
        return PollResult::notReady();
    if (!usableScale(arcsecPerPixel))
        return PollResult::failed("the arcsec/pixel setting is not a positive number");
    const Measurement frame = m_frames.front();
    m_frames.pop_front();
    return PollResult::measured({pixelsFor(frame.x, arcsecPerPixel), pixelsFor(frame.y, arcsecPerPixel)});
}

GuiderState EkosSession::guiderState(double now) const
{
    if (!m_kstars || !m_state || *m_state == EkosGuideState::Guiding)
        return {};
    // The name is never empty, so its first letter can be lowered: "Calibrating" becomes
    // "calibrating". The cast is needed because tolower() is undefined for negative char values.
    std::string what = ekosStateName(*m_state);
    what[0] = char(std::tolower(static_cast<unsigned char>(what[0])));
    if (*m_state == EkosGuideState::Reacquire)
        what = "star lost, reacquiring";
    return {what, {}, now - m_stateSince};
}

std::string EkosSession::statusText(double arcsecPerPixel) const
{
    std::string text;
    // A module that has not answered yet is not reported as missing and falls through to the
    // scale. With an unusable scale the text stays empty, and add() then puts no "; " before the
    // first count. A full example is "KStars is not running; 1 malformed signal skipped".
    if (!m_kstars)
        text = "KStars is not running";
    else if (m_module == false)
        text = "Ekos guide module not started";
    else if (usableScale(arcsecPerPixel))
        text = "RA/Dec arcseconds at " + scaleText(arcsecPerPixel) + " arcsec/pixel (Setup)";
    const auto add = [&text](const std::string &part) { text += (text.empty() ? "" : "; ") + part; };
    if (m_counters.malformed > 0)
        add(counted(m_counters.malformed, "malformed signal", "malformed signals") + " skipped");
    if (m_counters.dropped > 0)
        add(counted(m_counters.dropped, "frame", "frames") + " dropped (queue full)");
    return text;
}

} // namespace velmora
