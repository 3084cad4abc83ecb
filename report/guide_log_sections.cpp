/*
 * Turns guide logs into figures per guiding section and per night in one pass, without holding a
 * log in memory. Bytes are cut into lines, and each line moves a small state machine from outside
 * a section through its header to its rows. Accepted frames go at once into the section's running
 * figures and the night's curve; a section's totals are merged into its night when it ends. The
 * caller brackets each file with beginFile and endFile and takes the nights after the last one.
 * Times are plain seconds on the log's own clock, with no time zone applied.
 */
#include "guide_log_sections.h"

#include "numbers.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

namespace velmora {

namespace {

constexpr std::string_view VersionLine = "PHD2 version";
constexpr std::string_view GuidingBegins = "Guiding Begins at ";
constexpr std::string_view GuidingEnds = "Guiding Ends at ";
constexpr std::string_view CalibrationBegins = "Calibration Begins at ";
constexpr std::string_view PixelScaleLine = "Pixel scale = ";
constexpr std::size_t MaxLine = 64 * 1024;     ///< longer lines are no guide log's: cut
constexpr std::size_t MaxEventsKept = 2000;    ///< per section; the rest are counted

// substr clamps to the text's length, so a text shorter than the prefix compares unequal instead
// of throwing.
bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool contains(std::string_view text, std::string_view part) { return text.find(part) != std::string_view::npos; }

// Strips one enclosing pair. A field that is a single quote character stays as it is, hence the
// size test.
std::string_view unquoted(std::string_view field)
{
    if (field.size() >= 2 && field.front() == '"' && field.back() == '"')
        return field.substr(1, field.size() - 2);
    return field;
}

/// A number field as the guide log reader takes it: the whole field a number that a
/// single-precision sample can hold.
std::optional<double> numberField(std::string_view field)
{
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error != std::errc() || end != field.data() + field.size()) {
        // from_chars refuses forms such as a leading plus sign or blank, so a field it does not
        // take whole gets a second chance here before it counts as no number.
        if (!isNumeric(field))
            return std::nullopt;
        value = leadingNumber(field);
    }
    return fitsSingle(value) ? std::optional<double>(value) : std::nullopt;
}

/// The value rounded to single precision, as a sample holds it. Through a volatile, because
/// GCC 12 at -O2 folded a plain float(float(x) * scale) into one rounding.
double single(double value)
{
    volatile float rounded = float(value);
    return rounded;
}

// Days from 1970-01-01 to a Gregorian date, negative before it. Years are counted from March,
// which puts the leap day last and makes the month lengths regular. 1970-01-01 becomes year 1969,
// era 4, year 369 of the era, day 306: 584388 + 135080 - 719468 = 0.
long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    // Integer division truncates towards zero; the 399 turns it into rounding down for negative
    // years, so yoe stays within 0 to 399.
    const long era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    // (153 * months + 2) / 5 gives the days before a month counted from March: 0 for March, 31 for
    // April, 61 for May.
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

// The inverse of daysFromCivil, by the same March-based years and eras of 146097 days. Day 0 gives
// era 4, day 135080 of it, year 369, day 306, and so 1970-01-01.
void civilFromDays(long z, int &y, int &m, int &d)
{
    z += 719468;
    const long era = (z >= 0 ? z : z - 146096) / 146097;
    const long doe = z - era * 146097;
    // Takes the leap days out before dividing by 365. The last term matters on the final day of an
    // era: 146096 - 100 + 4 - 1 = 145999, which gives year 399 and not 400.
    const long yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
    const long doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
    const long mp = (5 * doy + 2) / 153;
    d = int(doy - (153 * mp + 2) / 5 + 1);
    m = int(mp < 10 ? mp + 3 : mp - 9);
    // January and February belong to the March-based year before, so the calendar year is one
    // higher.
    y = int(yoe + era * 400 + (m <= 2));
}

/// "2026-12-15 05:14:18" as seconds since 1970 on the log's clock.
std::optional<double> dateTime(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    // sscanf needs a terminated string, which a view does not promise. Text after the seconds is
    // ignored.
    const std::string copy(text.substr(0, 40));
    // A second of 60 is let through for leap seconds: 05:14:60 comes out equal to 05:15:00.
    if (std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s) != 6 || mo < 1 || mo > 12
        || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || s < 0 || s > 60)
        return std::nullopt;
    return double(daysFromCivil(y, mo, d)) * 86400 + h * 3600 + mi * 60 + s;
}

std::string dateOf(double seconds)
{
    int y = 0, m = 0, d = 0;
    // Rounding down, not towards zero, puts one second before 1970 on 1969-12-31.
    civilFromDays(long(std::floor(seconds / 86400)), y, m, d);
    char text[32];
    std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
    return text;
}

/// The fields of a CSV row up to field `upTo` (quotes kept), into `fields`; the count found.
std::size_t splitRow(std::string_view row, std::size_t upTo, std::vector<std::string_view> &fields)
{
    // The views point into the row, so they are good no longer than its text is.
    fields.clear();
    std::size_t start = 0;
    bool quoted = false;
    const char *data = row.data();
    for (std::size_t k = 0; k < row.size(); ++k) {
        const char c = data[k];
        if (c == ',' && !quoted) {
            fields.push_back(row.substr(start, k - start));
            // Stops once field `upTo` is complete, leaving the rest of the row unscanned. A result
            // of `upTo` or less therefore means that field is missing: "a,b,c,d" with upTo 2
            // returns 3, "a,b" returns 2.
            if (fields.size() > upTo)
                return fields.size();
            start = k + 1;
        } else if (c == '"') {
            // A doubled quote inside a quoted field flips this twice and so leaves it unchanged.
            quoted = !quoted;
        }
    }
    // The rest after the last comma is a field even when empty, so an empty row counts as one
    // field.
    fields.push_back(row.substr(start));
    return fields.size();
}

} // namespace

// ---- figures -------------------------------------------------------------------------------

void AxisFigures::add(double value, const double *previous, const AlertLevels &levels)
{
    ++frames;
    sumSquares += value * value;
    // Welford's method: the mean moves between the two differences, and the second must use the
    // new mean. For 1 then 3, the mean goes 1, 2 and m2 goes 0, 2, a deviation of 1, while the rms
    // about zero is the root of 5.
    const double delta = value - mean;
    mean += delta / double(frames);
    m2 += delta * (value - mean);
    peakPlus = std::max(peakPlus, value);
    peakMinus = std::min(peakMinus, value);
    if (std::fabs(value) > levels.rms)
        ++pastRms;
    // The first frame of a section has no previous one, so it counts as a frame but gives no step.
    if (previous) {
        const double step = value - *previous;
        stepPlus = std::max(stepPlus, step);
        stepMinus = std::min(stepMinus, step);
        if (std::fabs(step) > levels.step)
            ++pastStep;
    }
}

void AxisFigures::merge(const AxisFigures &o)
{
    // Also keeps the divisions below from being 0 / 0 when both sides are empty.
    if (o.frames == 0)
        return;
    const long n = frames + o.frames;
    const double delta = o.mean - mean;
    // Needs the frames and mean from before the merge, so it comes ahead of their updates. Merging
    // {1, 3} (mean 2, m2 2) with {7} gives 2 + 25 * 2 * 1 / 3 = 18.67, as adding the three in turn
    // would. No step is counted across the seam.
    m2 += o.m2 + delta * delta * double(frames) * double(o.frames) / double(n);
    mean += delta * double(o.frames) / double(n);
    frames = n;
    sumSquares += o.sumSquares;
    peakPlus = std::max(peakPlus, o.peakPlus);
    peakMinus = std::min(peakMinus, o.peakMinus);
    stepPlus = std::max(stepPlus, o.stepPlus);
    stepMinus = std::min(stepMinus, o.stepMinus);
    pastRms += o.pastRms;
    pastStep += o.pastStep;
}

double AxisFigures::rms() const { return frames ? std::sqrt(sumSquares / double(frames)) : 0; }
// Divides by the number of frames, not by one less, so a single frame has deviation 0.
double AxisFigures::deviation() const { return frames ? std::sqrt(m2 / double(frames)) : 0; }
double AxisFigures::sharePastRms() const { return frames ? double(pastRms) / double(frames) : 0; }
double AxisFigures::sharePastStep() const { return frames ? double(pastStep) / double(frames) : 0; }

std::string logDateTime(double seconds)
{
    return dateOf(seconds) + " " + logTimeOfDay(seconds);
}

std::string logTimeOfDay(double seconds)
{
    const long whole = long(std::floor(seconds));
    // The second modulo brings times before 1970 into the day: -1 becomes 86399, shown as
    // 23:59:59, which agrees with the rounding down in dateOf.
    const long inDay = ((whole % 86400) + 86400) % 86400;
    char text[16];
    std::snprintf(text, sizeof text, "%02ld:%02ld:%02ld", inDay / 3600, inDay / 60 % 60, inDay % 60);
    return text;
}

std::string eventText(const GuideEvent &e)
{
    using Kind = GuideEvent::Kind;
    switch (e.kind) {
    case Kind::StarLost:
        return "star lost (" + std::to_string(e.frames) + (e.frames == 1 ? " frame)" : " frames)");
    case Kind::Paused: return "paused";
    case Kind::Resumed: return "resumed";
    case Kind::Dither: return e.detail.empty() ? "dither" : "dither " + e.detail;
    case Kind::SettlingStarted: return "settling started";
    case Kind::SettlingDone: return "settling complete";
    case Kind::SettlingFailed: return "settling failed";
    case Kind::Calibration: return "calibration";
    }
    // Reached for a kind without a case above, which then has no words.
    return {};
}

// ---- the curve -----------------------------------------------------------------------------

bool TimeCurve::joins(const Point &p, double at, int section) const
{
    // Sections stay apart while a point is narrower than a stop the curve shows; wider, they
    // merge too, or a night of thousands of short sections could never be thinned.
    return (p.section == section || m_width > GapSeconds) && std::floor(at / m_width) == std::floor(p.first / m_width)
           && at - p.last <= std::max(GapSeconds, m_width);
}

void TimeCurve::add(double at, float a, float b, int section)
{
    // The last point alone is a candidate, so frames are expected in time order. At a width of 0.5
    // s, frames at 10.1 and 10.4 share cell 20 and merge; one at 10.6 falls in cell 21 and starts
    // a point.
    if (!m_points.empty() && joins(m_points.back(), at, section)) {
        Point &p = m_points.back();
        p.last = at;
        p.aMin = std::min(p.aMin, a);
        p.aMax = std::max(p.aMax, a);
        p.bMin = std::min(p.bMin, b);
        p.bMax = std::max(p.bMax, b);
    } else {
        m_points.push_back({at, at, a, a, b, b, section});
    }
    if (m_points.size() > MaxPoints)
        merge();
}

void TimeCurve::append(const TimeCurve &later)
{
    // The wider of the two widths holds from here on. Points from the finer curve stay as they are
    // until an overflow merges them.
    m_width = std::max(m_width, later.m_width);
    m_points.insert(m_points.end(), later.m_points.begin(), later.m_points.end());
    if (m_points.size() > MaxPoints)
        merge();
}

void TimeCurve::merge()
{
    // Goes down to half the limit, not just below it, so that the next merge is many points away.
    while (m_points.size() > MaxPoints / 2) {
        // Doubling makes two old cells fit exactly into one new one: cells 20 and 21 of 0.5 s
        // become cell 10 of 1 s. From 8 s on, the width exceeds GapSeconds and sections may join
        // too, so the loop can reach its target.
        m_width *= 2;
        std::vector<Point> merged;
        merged.reserve(m_points.size());
        for (const Point &p : m_points) {
            if (!merged.empty() && joins(merged.back(), p.first, p.section)) {
                // The joined point keeps the earlier one's start and section number.
                Point &q = merged.back();
                q.last = p.last;
                q.aMin = std::min(q.aMin, p.aMin);
                q.aMax = std::max(q.aMax, p.aMax);
                q.bMin = std::min(q.bMin, p.bMin);
                q.bMax = std::max(q.bMax, p.bMax);
            } else {
                merged.push_back(p);
            }
        }
        m_points = std::move(merged);
    }
}

bool TimeCurve::gapBefore(std::size_t k) const
{
    if (k == 0 || k >= m_points.size())
        return false;
    const Point &p = m_points[k - 1], &q = m_points[k];
    // Once points are wider than GapSeconds, a pause must exceed their width to show as a break.
    return p.section != q.section || q.first - p.last > std::max(GapSeconds, m_width);
}

// ---- the reader ----------------------------------------------------------------------------

SectionReader::SectionReader(GuideLogAxes axes, SectionScale scale, AlertLevels levels)
    : m_axes(axes), m_scale(scale), m_levels(levels)
{
}

// Resets what belongs to one file; nights, notes and the section count run on. A section still
// open is closed by endFile, not here, so endFile must come before the next beginFile.
void SectionReader::beginFile(const std::string &name)
{
    m_file = name;
    m_carry.clear();
    m_lastWasCr = false;
    m_firstLine = true;
    m_state = State::Outside;
    // A calibration at the end of one file is not credited to the first section of the next.
    m_calibrationAt.reset();
}

void SectionReader::feed(std::string_view bytes)
{
    std::size_t start = 0;
    // A CR LF pair split between two pieces: the CR has already ended the line, so the LF is
    // skipped.
    if (m_lastWasCr && !bytes.empty() && bytes.front() == '\n')
        start = 1;
    m_lastWasCr = false;
    // Line ends found with memchr, which scans far faster than a loop over each byte.
    const auto find = [&bytes](char c, std::size_t from) {
        const void *at = from < bytes.size() ? std::memchr(bytes.data() + from, c, bytes.size() - from) : nullptr;
        return at ? std::size_t(static_cast<const char *>(at) - bytes.data()) : std::string_view::npos;
    };
    // Both positions are remembered and searched again only once passed. A log without CR would
    // otherwise be scanned to the end of the piece for every line.
    std::size_t nextLf = find('\n', start), nextCr = find('\r', start);
    for (;;) {
        const std::size_t k = std::min(nextLf, nextCr);
        if (k == std::string_view::npos)
            break;
        const std::string_view text = bytes.substr(start, k - start);
        if (!m_carry.empty()) {
            // Completes the line begun in an earlier piece, within MaxLine; what lies beyond is
            // dropped.
            m_carry.append(text.substr(0, MaxLine - std::min(MaxLine, m_carry.size())));
            line(m_carry);
            m_carry.clear();
        } else {
            line(text);
        }
        start = k + 1;
        if (bytes[k] == '\r') {
            if (k + 1 < bytes.size() && bytes[k + 1] == '\n')
                start = k + 2;
            else if (k + 1 == bytes.size())
                m_lastWasCr = true;
        }
        // npos is the largest value, so a character not found is not looked for again in this
        // piece.
        if (nextLf < start)
            nextLf = find('\n', start);
        if (nextCr < start)
            nextCr = find('\r', start);
    }
    // The unfinished tail is copied because the caller's bytes need not outlive the call.
    if (start < bytes.size() && m_carry.size() < MaxLine)
        m_carry.append(bytes.substr(start, std::min(bytes.size() - start, MaxLine - m_carry.size())));
}

void SectionReader::endFile()
{
    // A last line without its end is read when it is whole; a frame cut short is left out,
    // as the reader of whole logs leaves it.
    if (!m_carry.empty()) {
        // Moved to a local first, so the view passed on does not refer to the member being
        // cleared.
        const std::string last = std::move(m_carry);
        m_carry.clear();
        lastLine(last);
    }
    // A section without an end line is closed at its latest row's time.
    endSection(std::nullopt);
    if (m_unreadable > 0)
        m_notes.push_back(m_file + ": " + std::to_string(m_unreadable) + (m_unreadable == 1 ? " row" : " rows")
                          + " of guide frames could not be read and were skipped");
    if (m_repeated > 0)
        m_notes.push_back(m_file + ": " + std::to_string(m_repeated) + " repeated frame numbers gave no second sample");
    // The counts are per file, summed over its sections, as the notes name the file.
    m_unreadable = m_repeated = 0;
}

void SectionReader::lastLine(std::string_view text)
{
    std::vector<std::string_view> fields;
    // Asks for as many fields as the column line has, which is stricter than readRow: that one
    // needs the row to reach the last column it uses. The state is tested first because m_columns
    // describes the current section in State::Rows alone.
    if (m_state != State::Rows || splitRow(text.substr(0, MaxLine), m_columns.count, fields) >= m_columns.count)
        line(text);
}

void SectionReader::line(std::string_view text)
{
    // Lines can also arrive here without passing through feed, so the limit is applied again.
    text = text.substr(0, MaxLine);
    if (m_firstLine) {
        m_firstLine = false;
        // Skips a UTF-8 byte order mark (three bytes) and leading NUL bytes, in whatever order,
        // since either would hide the first line's prefix.
        while (startsWith(text, "\xEF\xBB\xBF") || (!text.empty() && text.front() == '\0'))
            text.remove_prefix(text.front() == '\0' ? 1 : 3);
    }
    if (text.empty())
        return;
    const char first = text.front();
    // A row is known by the digit of its frame number. In other states such lines, a calibration's
    // for example, fall through and are ignored.
    if (m_state == State::Rows && first >= '0' && first <= '9') {
        readRow(text);
        return;
    }
    if (startsWith(text, "INFO:")) {
        if (m_state == State::Rows)
            info(text);
        return;
    }
    if (startsWith(text, GuidingBegins)) {
        beginSection(text);
        return;
    }
    if (startsWith(text, GuidingEnds)) {
        endSection(dateTime(text.substr(GuidingEnds.size())));
        return;
    }
    if (startsWith(text, CalibrationBegins)) {
        endSection(std::nullopt);
        // Kept until the next section begins, which records it as its first event.
        m_calibrationAt = dateTime(text.substr(CalibrationBegins.size()));
        m_state = State::Calibration;
        return;
    }
    if (startsWith(text, VersionLine)) {
        // A version line can appear within a log, and no section runs on past it.
        endSection(std::nullopt);
        return;
    }
    if (m_state == State::Header)
        header(text);
}

void SectionReader::beginSection(std::string_view text)
{
    endSection(std::nullopt);
    const std::optional<double> start = dateTime(text.substr(GuidingBegins.size()));
    // Counted before the date is checked, so section numbers follow the log's order even where a
    // section is skipped. On that early return the state is Outside, as endSection left it, and
    // the frames are passed over.
    ++m_sections;
    if (!start) {
        m_notes.push_back(m_file + ": a guiding section has no readable start date and time: its frames were skipped");
        return;
    }
    m_section = SectionFigures{};
    m_section->start = m_section->end = *start;
    if (m_calibrationAt && *m_calibrationAt <= *start)
        m_section->events.push_back({GuideEvent::Kind::Calibration, *m_calibrationAt, *m_calibrationAt, 0, {}});
    m_calibrationAt.reset();
    // An index, because m_nights may move its elements as it grows.
    m_night = std::size_t(&nightOf(*start) - m_nights.data());
    m_lastTime = 0;
    // Below any valid frame number, so a section may start at frame 0.
    m_lastFrame = -1;
    m_havePrevious = false;
    m_state = State::Header;
}

void SectionReader::header(std::string_view text)
{
    if (startsWith(text, PixelScaleLine)) {
        const std::string_view value = text.substr(PixelScaleLine.size());
        // A scale that is unreadable, zero or negative leaves the section without one.
        if (hasLeadingNumber(value) && leadingNumber(value) > 0)
            m_section->pixelScale = leadingNumber(value);
        return;
    }
    const ColumnLine read = readColumnLine(text, m_axes);
    if (!read.columnLine)
        return;
    const bool camera = m_axes == GuideLogAxes::Camera;
    if (!read.columns) {
        m_notes.push_back(m_file + ": the guiding section from " + logDateTime(m_section->start) + " lacks the "
                          + (camera ? "dx or dy" : "RARawDistance or DECRawDistance") + " column: its frames were skipped");
        // The section stays open though its rows are ignored, so its end line still sets its
        // duration and it is listed in its night with no frames.
        m_section->leftOut = true;
        m_state = State::Outside;
        return;
    }
    m_sectionScale = 1;
    if (m_scale.mode == SectionScale::Mode::Fixed)
        m_sectionScale = m_scale.arcsecPerPixel;
    else if (m_scale.mode == SectionScale::Mode::SectionsOwn) {
        // The scale line has to come before the column line, as the choice is made here once for
        // all the rows that follow.
        if (!m_section->pixelScale) {
            m_notes.push_back(m_file + ": the guiding section from " + logDateTime(m_section->start)
                              + " does not state its pixel scale: left out of the figures in arcseconds");
            m_section->leftOut = true;
            m_state = State::Outside;
            return;
        }
        m_sectionScale = *m_section->pixelScale;
    }
    m_columns = *read.columns;
    m_state = State::Rows;
}

void SectionReader::row(const GuideLogRow &row)
{
    // This reader takes a number in quotes for no number (PHD2 writes none): such a row it
    // reads itself, as it reads a row the stream does not.
    if (m_state != State::Rows || row.text.empty() || row.text.front() < '0' || row.text.front() > '9'
        || row.numberInQuotes) {
        line(row.text);
        return;
    }
    takeRow(row.frame ? std::optional<double>(double(*row.frame)) : std::nullopt, row.time, row.dropped, row.x, row.y);
}

void SectionReader::readRow(std::string_view text)
{
    std::vector<std::string_view> &fields = m_fields;
    // Too few fields to reach the last column needed; the indexing below relies on this test.
    if (splitRow(text, m_columns.last(), fields) <= m_columns.last()) {
        ++m_unreadable;
        return;
    }
    const std::optional<double> frame = numberField(fields[m_columns.frame]);
    const std::optional<double> time = numberField(fields[m_columns.time]);
    const bool dropped = unquoted(fields[m_columns.mount]) == "DROP";
    std::optional<double> a, b;
    // A dropped frame needs no errors, so they are not read. `b` is tried only after `a`, which
    // lets takeRow test `b` alone.
    if (frame && time && !dropped) {
        a = numberField(fields[m_columns.x]);
        if (a)
            b = numberField(fields[m_columns.y]);
    }
    takeRow(frame, time, dropped, a, b);
}

// Both ways of reading a row meet here, so the same rules hold for each. `b` may be given only
// together with `a`.
void SectionReader::takeRow(std::optional<double> frame, std::optional<double> time, bool dropped,
                            std::optional<double> a, std::optional<double> b)
{
    SectionFigures &s = *m_section;
    // The frame must be a whole number from 0 up; the time counts in seconds from the section's
    // start.
    if (!frame || !time || *frame < 0 || *frame != std::floor(*frame)) {
        ++m_unreadable;
        return;
    }
    const double at = s.start + *time;
    if (dropped) {
        ++s.drops;
        // The maximum, so a row whose time steps back does not shorten the section.
        m_lastTime = std::max(m_lastTime, *time);
        // Drops in a row extend one event: at 10, 12 and 14 s they make a single loss of 3 frames
        // from 10 to 14. A drop whose time steps back closes that run and starts another.
        if (m_starLost && m_starLost->until <= at) {
            m_starLost->until = at;
            ++m_starLost->frames;
        } else {
            closeStarLost();
            m_starLost = GuideEvent{GuideEvent::Kind::StarLost, at, at, 1, {}};
        }
        return;
    }
    if (!b) {
        ++m_unreadable;
        return;
    }
    // Frame numbers rise through a section; one that does not is a repeated row.
    if (long(*frame) <= m_lastFrame) {
        ++m_repeated;
        return;
    }
    m_lastFrame = long(*frame);
    // A good frame ends a run of lost ones; unreadable and repeated rows above leave it going.
    closeStarLost();
    m_lastTime = std::max(m_lastTime, *time);
    // As the main window takes a sample: single precision, scaled in it.
    double va = single(*a), vb = single(*b);
    if (m_scale.arcseconds()) {
        // Rounded once before scaling and once after, in that order, to get the same last digits
        // as the window.
        va = single(va * m_sectionScale);
        vb = single(vb * m_sectionScale);
    }
    ++s.frames;
    // The previous values survive dropped frames, so a step after a loss is measured from the last
    // good frame.
    s.a.add(va, m_havePrevious ? &m_previousA : nullptr, m_levels);
    s.b.add(vb, m_havePrevious ? &m_previousB : nullptr, m_levels);
    m_havePrevious = true;
    m_previousA = va;
    m_previousB = vb;
    m_nights[m_night].curve.add(at, float(va), float(vb), m_sections);
}

void SectionReader::info(std::string_view text)
{
    using Kind = GuideEvent::Kind;
    // The event is dated by the latest row before it, or by the section's start when there is
    // none.
    const double at = m_section->start + m_lastTime;
    std::optional<Kind> kind;
    std::string detail;
    if (contains(text, "SETTLING STATE CHANGE")) {
        if (contains(text, "started"))
            kind = Kind::SettlingStarted;
        else if (contains(text, "complete"))
            kind = Kind::SettlingDone;
        else if (contains(text, "failed"))
            kind = Kind::SettlingFailed;
    } else if (contains(text, "DITHER")) {
        kind = Kind::Dither;
        const std::size_t by = text.find("by ");
        if (by != std::string_view::npos) {
            // Keeps the shift and leaves out the new position: "DITHER by 1.2, -0.4, new lock"
            // gives "by 1.2, -0.4". Without ", new" the rest of the line is kept, up to 60
            // characters.
            std::string_view rest = text.substr(by);
            rest = rest.substr(0, rest.find(", new"));
            detail = std::string(rest.substr(0, 60));
        }
    } else if (contains(text, "PAUSE") || contains(text, "paused")) {
        kind = Kind::Paused;
    } else if (contains(text, "RESUME") || contains(text, "resumed")) {
        kind = Kind::Resumed;
    }
    if (kind) {
        // The loss began earlier, so it is stored first. A message of no known kind adds nothing
        // and does not end the run.
        closeStarLost();
        addEvent({*kind, at, at, 0, detail});
    }
}

void SectionReader::closeStarLost()
{
    if (!m_starLost)
        return;
    GuideEvent event = std::move(*m_starLost);
    // Moving from an optional leaves it holding a value, so without the reset the same loss would
    // be added again.
    m_starLost.reset();
    addEvent(std::move(event));
}

void SectionReader::addEvent(GuideEvent event)
{
    if (m_section->events.size() < MaxEventsKept)
        m_section->events.push_back(std::move(event));
    else
        ++m_section->eventsNotKept;
}

void SectionReader::endSection(std::optional<double> at)
{
    // Set even when no section is open, which is how a calibration or a skipped section is left.
    m_state = State::Outside;
    if (!m_section)
        return;
    // Has to come before the section is moved out, since the event is added to it.
    closeStarLost();
    SectionFigures s = std::move(*m_section);
    m_section.reset();
    s.number = m_sections;
    // The later of the last row and the end line, with an end before the start ignored, so the
    // duration cannot be negative. From start 1000 with a last row at 60 s: 1060 without an end
    // line, 1065 when that says 1065.
    s.end = std::max(s.start + m_lastTime, at && *at >= s.start ? *at : s.start);
    NightFigures &night = nightOf(s.start);
    night.a.merge(s.a);
    night.b.merge(s.b);
    night.frames += s.frames;
    night.drops += s.drops;
    night.guidingSeconds += s.seconds();
    // Sections of one file arrive together, so comparing with the last name is enough to list it
    // once for them.
    if (night.files.empty() || night.files.back() != m_file)
        night.files.push_back(m_file);
    night.sections.push_back(std::move(s));
}

// Finds the night or adds it. The reference holds until the next night is added, which may move
// the others.
NightFigures &SectionReader::nightOf(double start)
{
    // A night runs from noon to noon and goes by the evening's date.
    const std::string date = dateOf(start - 12 * 3600);
    // Searched from the newest, as a section mostly belongs to the night read last.
    for (auto it = m_nights.rbegin(); it != m_nights.rend(); ++it)
        if (it->date == date)
            return *it;
    m_nights.emplace_back();
    m_nights.back().date = date;
    return m_nights.back();
}

std::vector<NightFigures> SectionReader::takeNights()
{
    // Empties the reader's nights, so no section may be open: m_night would point at one no longer
    // there. Notes and the section count stay.
    std::vector<NightFigures> nights = std::move(m_nights);
    m_nights.clear();
    // Dates written year first with leading zeros sort correctly as text.
    std::stable_sort(nights.begin(), nights.end(),
                     [](const NightFigures &p, const NightFigures &q) { return p.date < q.date; });
    for (NightFigures &night : nights)
        std::stable_sort(night.sections.begin(), night.sections.end(),
                         [](const SectionFigures &p, const SectionFigures &q) { return p.start < q.start; });
    return nights;
}

void readSections(SectionReader &reader, const std::string &name,
                  const std::function<std::size_t(char *, std::size_t)> &read)
{
    std::vector<char> buffer(1 << 20);
    reader.beginFile(name);
    // The buffer is filled anew each time round, which works because feed copies any unfinished
    // line. A return of 0 is taken as the end.
    for (std::size_t got; (got = read(buffer.data(), buffer.size())) > 0;)
        reader.feed(std::string_view(buffer.data(), got));
    reader.endFile();
}

} // namespace velmora
