/*
 * Collects what is drawn during a recording into a table of samples and turns it, with the latest
 * texts, into one JSON answer. Drawing calls fill rows, and m_count grows only over rows that have
 * both axes, so a client receives only finished samples. The recording state is polled before a
 * text, a segment or an answer is handled; a start empties the table and changes the id, which
 * sends a client holding the old id back to the first sample. Nothing here locks, so calls must
 * not overlap.
 */
#include "live_feed.h"

#include "json_text.h"
#include "numbers.h"

#include <algorithm>
#include <cmath>

namespace velmora {

namespace {

// Red 1, green 2, blue 3 give 0x010203, which the JSON carries as decimal 66051.
std::uint32_t packed(Rgb c) { return std::uint32_t((c.r & 0xFF) << 16 | (c.g & 0xFF) << 8 | (c.b & 0xFF)); }

/// The row a segment or tick at `abscissa` belongs to (row r stands at abscissa r - 1).
int rowAt(float abscissa)
{
    // Row 0 means "no row"; callers test for it before they form the index row - 1. NaN needs the
    // explicit check, as both comparisons are false for it.
    if (!std::isfinite(abscissa) || abscissa < 0 || abscissa >= SampleTable::Rows)
        return 0;
    // Abscissa 4 gives row 5. Rounding absorbs a small float error such as 3.9999, which
    // truncation would put in the row before.
    return int(std::lround(abscissa)) + 1;
}

constexpr Box AllBoxes[] = {Box::XError,  Box::YError,  Box::Temperature,  Box::XPeakPlus,  Box::XPeakMinus,  Box::XStepPlus,
                            Box::XStepMinus, Box::XPeakToPeak, Box::XRms,   Box::YPeakPlus, Box::YPeakMinus, Box::YStepPlus,
                            Box::YStepMinus, Box::YPeakToPeak, Box::YRms,   Box::RmsAlert, Box::StepAlert};

} // namespace

std::string_view LiveFeed::key(Box box)
{
    switch (box) {
    case Box::XError: return "x_error";
    case Box::YError: return "y_error";
    case Box::Temperature: return "temperature";
    case Box::XPeakPlus: return "x_peak_plus";
    case Box::XPeakMinus: return "x_peak_minus";
    case Box::XStepPlus: return "x_step_plus";
    case Box::XStepMinus: return "x_step_minus";
    case Box::XPeakToPeak: return "x_peak_to_peak";
    case Box::XRms: return "x_rms";
    case Box::YPeakPlus: return "y_peak_plus";
    case Box::YPeakMinus: return "y_peak_minus";
    case Box::YStepPlus: return "y_step_plus";
    case Box::YStepMinus: return "y_step_minus";
    case Box::YPeakToPeak: return "y_peak_to_peak";
    case Box::YRms: return "y_rms";
    case Box::RmsAlert: return "rms_alert";
    case Box::StepAlert: return "step_alert";
    }
    return "unknown";
}

LiveFeed::LiveFeed(LiveSource source, std::string runId)
    : m_source(std::move(source)), m_runId(std::move(runId)), m_samples(SampleTable::Rows)
{
    // The texts are indexed by the box's value. This compares counts only, so the values must also
    // stay below the array's size.
    static_assert(std::size(AllBoxes) == std::tuple_size_v<decltype(m_texts)>);
}

std::string LiveFeed::recordingId() const { return m_runId + "-" + std::to_string(m_recordingNumber); }

void LiveFeed::noticeRecording()
{
    const bool now = m_source.recording && m_source.recording();
    // A recording that starts clears the graphs; one that ends leaves them as they are.
    if (now && !m_recording)
        newRecording();
    // Stored only after the comparison above, so a recording that goes on is not taken for a new
    // one at the next call.
    m_recording = now;
}

void LiveFeed::newRecording()
{
    ++m_recordingNumber;
    // Only the first m_touched rows can differ from an empty Sample, so this must run before
    // m_touched is reset. The texts and m_totalRms are kept on purpose: they stay until new ones
    // replace them.
    std::fill(m_samples.begin(), m_samples.begin() + m_touched, Sample{});
    m_count = 0;
    m_touched = 0;
    m_rms = {};
}

void LiveFeed::setText(Box box, const std::string &text)
{
    noticeRecording();
    m_texts[std::size_t(box)] = text;
}

void LiveFeed::drawSegment(Graph graph, float, float, float x2, float y2, Rgb colour)
{
    noticeRecording();
    const int row = rowAt(x2);
    if (row == 0)
        return;
    // Each graph has its own bit, so the first Y segment after the first X segment is not mistaken
    // for a restart.
    const std::uint8_t bit = graph == Graph::X ? 1 : 2;
    // The first sample again, while samples are held: a recording began unnoticed.
    if (row == 1 && (m_count > 0 || (m_samples[0].drawn & bit)))
        newRecording();
    Sample &sample = m_samples[std::size_t(row - 1)];
    (graph == Graph::X ? sample.x : sample.y) = y2;
    sample.colour = packed(colour);
    sample.drawn |= bit;
    m_touched = std::max(m_touched, row);
    // With row 1 drawn on X only, drawn is 1 and the count stays 0; Y makes it 3 and the count 1.
    // A row lacking one axis holds the count back even when later rows are complete.
    while (m_count < m_touched && m_samples[std::size_t(m_count)].drawn == 3)
        ++m_count;
}

void LiveFeed::drawMinuteTick(Graph graph, float abscissa)
{
    const int row = rowAt(abscissa);
    if (graph != Graph::X || row == 0)
        return;
    m_samples[std::size_t(row - 1)].minuteTick = true;
    // A tick may reach a row before its segments do; counting the row as touched lets newRecording
    // clear the tick too.
    m_touched = std::max(m_touched, row);
}

void LiveFeed::showRms(Graph graph, double rms)
{
    m_rms[graph == Graph::X ? 0 : 1] = rms;
    // Both axes' rms together, once the tick has shown both (X comes first).
    if (graph == Graph::Y && m_rms[0])
        m_totalRms = patternFormat(std::hypot(*m_rms[0], rms), "#.####");
}

void LiveFeed::appendGraph(std::string &out, Graph graph)
{
    const PageGraph g = m_source.graph ? m_source.graph(graph, m_rms[graph == Graph::X ? 0 : 1]) : PageGraph{};
    // Writes a comma after each value; the caller overwrites it, removes it or puts another
    // element after it.
    const auto numbers = [&out](std::initializer_list<float> values) {
        for (const float v : values) {
            appendJsonNumber(out, v);
            out += ',';
        }
    };
    out += "{\"caption\":";
    appendJsonString(out, g.caption);
    out += ",\"scale\":[";
    numbers({g.left, g.top, g.width, g.height});
    out.back() = ']';
    out += ",\"lines\":[";
    for (const PageLine &l : g.lines) {
        out += '[';
        numbers({l.x1, l.y1, l.x2, l.y2});
        out += std::to_string(packed(l.colour)) + "],";
    }
    // An empty list ends in '[' here, so only the comma after a last element is removed.
    if (out.back() == ',')
        out.pop_back();
    out += "],\"texts\":[";
    for (const PageText &t : g.texts) {
        out += '[';
        numbers({t.x, t.y});
        appendJsonString(out, t.text);
        out += "],";
    }
    if (out.back() == ',')
        out.pop_back();
    out += "],\"tick_colour\":" + std::to_string(packed(g.tickColour)) + ",\"tick_half_height\":";
    appendJsonNumber(out, g.tickHalfHeight);
    out += '}';
}

std::string LiveFeed::answer(std::string_view recordingId, long after)
{
    noticeRecording();
    const std::string id = this->recordingId();
    // An unknown id or a negative `after` starts from 0, and an `after` beyond the count is cut to
    // it. With 2500 samples held, a client at 1000 gets rows 1001 to 2000, then asks with 2000 and
    // gets the last 500.
    const int from = recordingId == id && after >= 0 ? int(std::min<long>(after, m_count)) : 0;
    const int to = std::min(m_count, from + MaxSamplesPerAnswer);

    std::string out;
    // An estimate that saves reallocations; the string still grows when the texts or graphs need
    // more.
    out.reserve(std::size_t(to - from) * 32 + 2048);
    out += "{\"recording_id\":";
    appendJsonString(out, id);
    out += m_recording ? ",\"recording\":true" : ",\"recording\":false";
    out += ",\"count\":" + std::to_string(m_count) + ",\"from\":" + std::to_string(from) + ",\"samples\":[";
    for (int row = from + 1; row <= to; ++row) {
        const Sample &s = m_samples[std::size_t(row - 1)];
        out += row > from + 1 ? ",[" : "[";
        appendJsonNumber(out, s.x);
        out += ',';
        appendJsonNumber(out, s.y);
        out += ',' + std::to_string(s.colour);
        out += s.minuteTick ? ",1]" : "]";
    }
    out += "],\"readouts\":{";
    for (std::size_t k = 0; k < std::size(AllBoxes); ++k) {
        if (k)
            out += ',';
        appendJsonString(out, key(AllBoxes[k]));
        out += ':';
        appendJsonString(out, m_texts[std::size_t(AllBoxes[k])]);
    }
    out += ",\"total_rms\":";
    appendJsonString(out, m_totalRms);
    out += "},\"link\":";
    appendJsonString(out, m_source.linkStatus ? m_source.linkStatus() : std::string());
    // Shown by the page only when present.
    for (const auto &[name, text] : {std::pair{"guider_state", m_source.guiderState},
                                     std::pair{"alarm", m_source.alarm}}) {
        const std::string value = text ? text() : std::string();
        if (value.empty())
            continue;
        out += ",\"";
        out += name;
        out += "\":";
        appendJsonString(out, value);
    }
    // The page's labels that name an axis.
    const AxisNames &names = axisNames(m_source.axes ? m_source.axes() : GuideAxes::Camera);
    out += ",\"axes\":{";
    for (const auto &[name, text] : {std::pair{"x", names.x.name}, std::pair{"y", names.y.name},
                                     std::pair{"x_error", names.x.guiderError}, std::pair{"y_error", names.y.guiderError}}) {
        // Only the first name directly follows the opening brace, so the others get a comma.
        out += out.back() == '{' ? "\"" : ",\"";
        out += name;
        out += "\":";
        appendJsonString(out, text);
    }
    out += '}';
    out += ",\"graphs\":{\"x\":";
    appendGraph(out, Graph::X);
    out += ",\"y\":";
    appendGraph(out, Graph::Y);
    out += "}}";
    return out;
}

} // namespace velmora
