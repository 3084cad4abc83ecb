#include "phd2_guide_log.h"

#include "numbers.h"
#include "text_lines.h"

#include <algorithm>
#include <cctype>
#include <charconv>
#include <cstring>
#include <cmath>
#include <cstdio>
#include <map>
#include <set>

namespace velmora {

namespace {

constexpr std::string_view VersionLine = "PHD2 version";
constexpr std::string_view GuidingBegins = "Guiding Begins at ";
constexpr std::string_view GuidingEnds = "Guiding Ends";
constexpr std::string_view CalibrationBegins = "Calibration Begins";
constexpr std::string_view PixelScale = "Pixel scale = ";
constexpr std::string_view KnownVersion = "2.5";

bool startsWith(std::string_view text, std::string_view prefix) { return text.substr(0, prefix.size()) == prefix; }

bool sameName(std::string_view a, std::string_view b)
{
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char p, char q) {
               return std::tolower(static_cast<unsigned char>(p)) == std::tolower(static_cast<unsigned char>(q));
           });
}

/// The fields of a CSV line; a quoted field loses its quotes and may hold commas.
std::vector<std::string> csvFields(std::string_view line)
{
    std::vector<std::string> fields(1);
    bool quoted = false;
    for (char c : line) {
        if (c == '"')
            quoted = !quoted;
        else if (c == ',' && !quoted)
            fields.emplace_back();
        else
            fields.back() += c;
    }
    return fields;
}

/// The same fields as csvFields, as views into the line, where each quoted field is quoted
/// whole ("Mount"); false for a line that needs csvFields (a quote inside a field). Stops
/// once it has the field numbered `upTo` (from 0): the fields after it cannot change it.
bool plainFields(std::string_view line, std::vector<std::string_view> &fields, std::size_t upTo)
{
    fields.clear();
    const char *data = line.data();
    const std::size_t size = line.size();
    std::size_t at = 0;
    for (;;) {
        if (at < size && data[at] == '"') {
            const std::size_t close = line.find('"', at + 1);
            if (close == std::string_view::npos || (close + 1 < size && data[close + 1] != ','))
                return false;
            fields.push_back(line.substr(at + 1, close - at - 1));
            if (close + 1 >= size || fields.size() > upTo)
                return true;
            at = close + 2;
            continue;
        }
        // Fields are short: a look at each byte costs less here than a call to find.
        std::size_t end = at;
        while (end < size && data[end] != ',') {
            if (data[end] == '"')
                return false;
            ++end;
        }
        fields.push_back(line.substr(at, end - at));
        if (end == size || fields.size() > upTo)
            return true;
        at = end + 1;
    }
}

std::optional<double> number(std::string_view field)
{
    // Most fields are a plain decimal that from_chars reads whole; the rest (blanks, a plus
    // sign, no number at all, beyond a double) take the numeric test and its rules.
    double value = 0;
    const auto [end, error] = std::from_chars(field.data(), field.data() + field.size(), value);
    if (error == std::errc() && end == field.data() + field.size() && std::isfinite(value))
        return value;
    if (!isNumeric(field))
        return std::nullopt;
    return leadingNumber(field);
}

/// A time or an error, as a sample holds it: a number beyond a sample's single precision
/// (about 3.4E+38) leaves the row unreadable rather than turned into an infinity.
std::optional<double> sampleNumber(std::string_view field)
{
    const std::optional<double> value = number(field);
    return value && fitsSingle(*value) ? value : std::nullopt;
}

/// The text without what some editors and copying tools put before a log's first line: a
/// byte-order mark, NUL bytes.
std::string_view withoutLeadingMarks(std::string_view text)
{
    constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
    for (;;) {
        if (startsWith(text, ByteOrderMark))
            text.remove_prefix(ByteOrderMark.size());
        else if (!text.empty() && text.front() == '\0')
            text.remove_prefix(1);
        else
            return text;
    }
}

/// A frame number is a whole count; anything else (a fraction, a sign, a number beyond any
/// real count) leaves the row unreadable rather than squeezed into an integer.
std::optional<long> frameNumber(std::string_view field)
{
    const std::optional<double> value = number(field);
    if (!value || *value < 0 || *value > 9007199254740992.0 || *value != std::floor(*value))
        return std::nullopt;
    return long(*value);
}

/// Days from 1970-01-01 to a civil date (proleptic Gregorian).
long daysFromCivil(int y, int m, int d)
{
    y -= m <= 2;
    const long era = (y >= 0 ? y : y - 399) / 400;
    const int yoe = int(y - era * 400);
    const int doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
    const int doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
    return era * 146097 + doe - 719468;
}

/// "2026-12-15 05:14:18" as seconds since 1970-01-01 on the log's own clock.
std::optional<double> dateTimeSeconds(std::string_view text)
{
    int y = 0, mo = 0, d = 0, h = 0, mi = 0, s = 0;
    const std::string copy(text);
    const int got = std::sscanf(copy.c_str(), "%4d-%2d-%2d %2d:%2d:%2d", &y, &mo, &d, &h, &mi, &s);
    if (got != 6 || mo < 1 || mo > 12 || d < 1 || d > 31 || h > 23 || mi > 59 || s > 60 || h < 0 || mi < 0 || s < 0)
        return std::nullopt;
    return double(daysFromCivil(y, mo, d)) * 86400 + h * 3600 + mi * 60 + s;
}

/// "PHD2 version 2.6.13dev8 [Linux], Log version 2.5. Log enabled at ..." -> "2.5".
std::string logVersion(std::string_view line)
{
    constexpr std::string_view tag = "Log version ";
    const std::size_t at = line.find(tag);
    if (at == std::string_view::npos)
        return {};
    std::string_view rest = line.substr(at + tag.size());
    std::size_t end = 0;
    while (end < rest.size() && (std::isdigit(static_cast<unsigned char>(rest[end])) || rest[end] == '.'))
        ++end;
    std::string version(rest.substr(0, end));
    while (!version.empty() && version.back() == '.')
        version.pop_back();
    return version;
}

/// "Pixel scale = 1.53 arc-sec/px, Binning = 1, ..." -> 1.53; "unspecified" -> none.
std::optional<double> pixelScale(std::string_view line)
{
    const std::string_view value = line.substr(PixelScale.size());
    if (!hasLeadingNumber(value))
        return std::nullopt;
    const double scale = leadingNumber(value);
    return scale > 0 ? std::optional<double>(scale) : std::nullopt;
}

std::optional<std::size_t> column(const std::vector<std::string> &names, std::initializer_list<std::string_view> wanted)
{
    for (std::size_t k = 0; k < names.size(); ++k)
        for (std::string_view name : wanted)
            if (sameName(names[k], name))
                return k;
    return std::nullopt;
}

/// The frame numbers a section has given a sample, as runs of consecutive numbers: PHD2
/// counts its frames up, so a section of any length takes a few runs, not a node per frame.
class FrameNumbers {
public:
    void clear() { m_runs.clear(); }
    /// False when `n` was there already.
    bool insert(long n)
    {
        auto next = m_runs.upper_bound(n); // the first run that starts after n
        if (next != m_runs.begin()) {
            auto run = std::prev(next);
            if (n <= run->second)
                return false;
            if (n == run->second + 1) {
                run->second = n;
                if (next != m_runs.end() && next->first == n + 1) {
                    run->second = next->second;
                    m_runs.erase(next);
                }
                return true;
            }
        }
        if (next != m_runs.end() && next->first == n + 1) {
            const long last = next->second;
            m_runs.erase(next);
            m_runs.emplace(n, last);
            return true;
        }
        m_runs.emplace(n, n);
        return true;
    }

private:
    std::map<long, long> m_runs; ///< first number of a run -> its last
};

} // namespace

std::size_t GuideLogColumns::last() const { return std::max({frame, time, mount, x, y}); }

ColumnLine readColumnLine(std::string_view line, GuideLogAxes axes)
{
    const std::vector<std::string> names = csvFields(line);
    const auto frame = column(names, {"Frame"});
    if (!frame)
        return {};
    const bool camera = axes == GuideLogAxes::Camera;
    const auto time = column(names, {"Time"});
    const auto mount = column(names, {"mount"});
    const auto x = camera ? column(names, {"dx"}) : column(names, {"RARawDistance"});
    const auto y = camera ? column(names, {"dy"}) : column(names, {"DECRawDistance", "DecRawDistance"});
    if (!time || !mount || !x || !y)
        return {true, std::nullopt};
    return {true, GuideLogColumns{*frame, *time, *mount, *x, *y, names.size()}};
}

class GuideLogStream::Reader {
public:
    Reader(GuideLogAxes axes, FrameSink sink, GuideLogListener *listener)
        : m_axes(axes), m_sink(std::move(sink)), m_listener(listener)
    {
    }

    void feed(std::string_view bytes)
    {
        if (m_atStart) {
            // What may stand before the first line is passed over once it is whole.
            m_carry.append(bytes);
            if (!leaveLeadingMarks(false))
                return;
            const std::string start = std::move(m_carry);
            m_carry.clear();
            split(start);
            return;
        }
        split(bytes);
    }

    GuideLog finish()
    {
        if (m_atStart) {
            leaveLeadingMarks(true);
            const std::string start = std::move(m_carry);
            m_carry.clear();
            split(start);
        }
        if (!m_carry.empty()) {
            // The last line, without its line end.
            ++m_lineNumber;
            const std::string last = std::move(m_carry);
            m_carry.clear();
            readLine(last, m_lineNumber, true);
        }
        if (m_unreadable > 0)
            note(std::to_string(m_unreadable) + (m_unreadable == 1 ? " row" : " rows")
                 + " of guide frames could not be read and were skipped (first at line "
                 + std::to_string(m_firstUnreadable) + ")");
        if (m_repeated > 0)
            note(std::to_string(m_repeated) + " repeated frame numbers gave no second sample");
        return std::move(m_log);
    }

    bool sawGuideLogLine() const { return m_sawGuideLogLine; }
    std::size_t frames() const { return m_frames; }

private:
    enum class State { Outside, Calibration, Header, Rows };

    /// Drops a byte-order mark or NUL bytes from the front of what came so far; false while
    /// what came could still be the start of a mark.
    bool leaveLeadingMarks(bool ended)
    {
        const std::string_view kept = withoutLeadingMarks(m_carry);
        m_carry.erase(0, m_carry.size() - kept.size());
        constexpr std::string_view ByteOrderMark = "\xEF\xBB\xBF";
        if (!ended && m_carry.size() < ByteOrderMark.size() && startsWith(ByteOrderMark, m_carry))
            return false;
        m_atStart = false;
        return true;
    }

    /// Reads the whole lines of `bytes`, keeping a line the piece cuts for the next one. A
    /// line ends at CR LF, LF or a lone CR, also where the CR and the LF come in two pieces.
    void split(std::string_view piece)
    {
        if (m_lastWasCr && !piece.empty()) {
            if (piece.front() == '\n')
                piece.remove_prefix(1);
            m_lastWasCr = false;
        }
        // Line ends found with memchr, far faster than a look at each byte for either end.
        const char *data = piece.data();
        const std::size_t size = piece.size();
        const auto find = [data, size](char c, std::size_t from) {
            const void *at = from < size ? std::memchr(data + from, c, size - from) : nullptr;
            return at ? std::size_t(static_cast<const char *>(at) - data) : std::string_view::npos;
        };
        std::size_t start = 0, nextLf = find('\n', 0), nextCr = find('\r', 0);
        for (;;) {
            const std::size_t end = std::min(nextLf, nextCr);
            if (end == std::string_view::npos)
                break;
            ++m_lineNumber;
            const std::string_view text = piece.substr(start, end - start);
            if (m_carry.empty()) {
                readLine(text, m_lineNumber, false);
            } else {
                m_carry.append(text);
                const std::string line = std::move(m_carry);
                m_carry.clear();
                readLine(line, m_lineNumber, false);
            }
            start = end + 1;
            if (data[end] == '\r') {
                if (end + 1 < size && data[end + 1] == '\n')
                    start = end + 2;
                else if (end + 1 == size)
                    m_lastWasCr = true;
            }
            if (nextLf < start)
                nextLf = find('\n', start);
            if (nextCr < start)
                nextCr = find('\r', start);
        }
        if (start < size)
            m_carry.append(piece.substr(start));
    }

    void note(std::string text) { m_log.notes.push_back(std::move(text)); }

    void readLine(std::string_view line, int lineNumber, bool last)
    {
        // Most lines are rows of frames: a digit first, so none of the lines below.
        if (m_state == State::Rows && !line.empty() && line.front() >= '0' && line.front() <= '9') {
            readRow(line, lineNumber, last);
            return;
        }
        const bool row = m_state == State::Rows && !line.empty() && !startsWith(line, "INFO:")
                         && !startsWith(line, VersionLine) && !startsWith(line, GuidingBegins)
                         && !startsWith(line, CalibrationBegins) && !startsWith(line, GuidingEnds);
        if (m_listener && !row)
            last ? m_listener->lastLine(line) : m_listener->line(line);
        if (startsWith(line, VersionLine) || startsWith(line, GuidingBegins))
            m_sawGuideLogLine = true;
        if (startsWith(line, VersionLine)) {
            // A new log, or PHD2 started again: whatever section was open has ended.
            readVersion(line);
            m_state = State::Outside;
            return;
        }
        if (startsWith(line, GuidingBegins)) {
            beginSection(line, lineNumber);
            return;
        }
        if (startsWith(line, CalibrationBegins)) {
            m_state = State::Calibration;
            return;
        }
        if (startsWith(line, GuidingEnds)) {
            m_state = State::Outside;
            return;
        }
        if (m_state == State::Header)
            readHeader(line, lineNumber);
        else if (m_state == State::Rows && !line.empty() && !startsWith(line, "INFO:"))
            readRow(line, lineNumber, last);
    }

    void readVersion(std::string_view line)
    {
        const std::string version = logVersion(line);
        if (m_log.version.empty())
            m_log.version = version;
        if (version != KnownVersion && m_versionNoted.insert(version).second)
            note(version.empty() ? "a log header gives no log version: read as version 2.5"
                                 : "log version " + version + " is not 2.5: read by its column lines");
    }

    void beginSection(std::string_view line, int lineNumber)
    {
        m_log.sections.push_back({std::string(line.substr(GuidingBegins.size())), 0, 0, std::nullopt});
        m_frameNumbers.clear();
        const std::optional<double> start = dateTimeSeconds(m_log.sections.back().begins);
        if (!start) {
            note("guiding section " + std::to_string(m_log.sections.size()) + " (line " + std::to_string(lineNumber)
                 + ") has no readable start date and time: its frames were skipped");
            m_state = State::Outside;
            return;
        }
        if (!m_firstDay)
            m_firstDay = *start - std::fmod(*start, 86400.0);
        m_sectionStart = *start - *m_firstDay;
        m_state = State::Header;
    }

    void readHeader(std::string_view line, int lineNumber)
    {
        if (startsWith(line, PixelScale)) {
            m_log.sections.back().pixelScale = pixelScale(line);
            return;
        }
        // The column line: the header's one line that names a "Frame" column.
        const ColumnLine read = readColumnLine(line, m_axes);
        if (!read.columnLine)
            return;
        if (!read.columns) {
            note("guiding section " + std::to_string(m_log.sections.size()) + " (line " + std::to_string(lineNumber)
                 + ") lacks the "
                 + (m_axes == GuideLogAxes::Camera ? "Frame, Time, mount, dx or dy"
                                                   : "Frame, Time, mount, RARawDistance or DECRawDistance")
                 + " column: its frames were skipped");
            m_state = State::Outside;
            return;
        }
        m_columns = *read.columns;
        m_state = State::Rows;
    }

    void readRow(std::string_view line, int lineNumber, bool last)
    {
        // The columns a frame needs; a last line cut short shows in the count of them all.
        const std::size_t needed = m_columns.last();
        const bool plain = plainFields(line, m_fields, last ? std::string_view::npos : needed);
        if (!plain) {
            m_quoted = csvFields(line);
            m_fields.assign(m_quoted.begin(), m_quoted.end());
        }
        const std::vector<std::string_view> &fields = m_fields;
        if (last && fields.size() < m_columns.count) {
            note("the log ends in the middle of a line (line " + std::to_string(lineNumber) + "): that line was skipped");
            return;
        }
        GuideLogRow row{line, fields.size() > needed ? frameNumber(fields[m_columns.frame]) : std::nullopt, false,
                        std::nullopt, std::nullopt, std::nullopt, false};
        if (m_listener && fields.size() > needed) {
            // A quoted field of the plain split stands right after its quote.
            const auto inQuotes = [&](std::size_t k) {
                return !plain || (fields[k].data() > line.data() && fields[k].data()[-1] == '"');
            };
            row.numberInQuotes = inQuotes(m_columns.frame) || inQuotes(m_columns.time) || inQuotes(m_columns.x)
                                 || inQuotes(m_columns.y);
        }
        if (row.frame) {
            row.dropped = fields[m_columns.mount] == "DROP";
            // A drop's time only for the listener: it marks when the star was lost.
            if (!row.dropped || m_listener)
                row.time = sampleNumber(fields[m_columns.time]);
            if (!row.dropped && row.time) {
                row.x = sampleNumber(fields[m_columns.x]);
                if (row.x)
                    row.y = sampleNumber(fields[m_columns.y]);
            }
        }
        if (m_listener)
            m_listener->row(row);

        GuideLogSection &section = m_log.sections.back();
        if (row.frame && row.dropped) {
            ++section.drops;
            return;
        }
        if (!row.y) {
            if (m_unreadable++ == 0)
                m_firstUnreadable = lineNumber;
            return;
        }
        // One sample per guide frame, also where a log repeats a frame's row.
        if (!m_frameNumbers.insert(*row.frame)) {
            ++m_repeated;
            return;
        }
        ++section.frames;
        ++m_frames;
        m_sink({m_sectionStart + *row.time, *row.x, *row.y, int(m_log.sections.size()), *row.frame});
    }

    GuideLogAxes m_axes;
    FrameSink m_sink;
    GuideLogListener *m_listener;
    GuideLog m_log;
    std::string m_carry;      ///< a line cut by the end of a piece
    bool m_atStart = true;    ///< nothing but leading marks came so far
    bool m_lastWasCr = false; ///< the piece before ended in CR: a LF next belongs to it
    int m_lineNumber = 0;
    bool m_sawGuideLogLine = false;
    std::size_t m_frames = 0;
    State m_state = State::Outside;
    GuideLogColumns m_columns;
    std::optional<double> m_firstDay; ///< midnight of the first section's day, log clock
    double m_sectionStart = 0;
    FrameNumbers m_frameNumbers;
    std::vector<std::string_view> m_fields; ///< a row's fields, kept from row to row: no allocation per frame
    std::vector<std::string> m_quoted;      ///< the fields of a row with quotes inside its fields
    std::set<std::string> m_versionNoted;
    int m_unreadable = 0;
    int m_firstUnreadable = 0;
    int m_repeated = 0;
};


bool looksLikeGuideLog(std::string_view text)
{
    TextLines lines(withoutLeadingMarks(text));
    for (std::string_view line; lines.next(line);)
        if (startsWith(line, VersionLine) || startsWith(line, GuidingBegins))
            return true;
    return false;
}

std::variant<GuideLog, GuideLogError> parseGuideLog(std::string_view text, GuideLogAxes axes)
{
    if (!looksLikeGuideLog(text))
        return GuideLogError{"it has no \"PHD2 version\" or \"Guiding Begins at\" line"};
    std::vector<GuideLogFrame> frames;
    GuideLogStream stream(axes, [&frames](const GuideLogFrame &frame) { frames.push_back(frame); });
    stream.feed(text);
    GuideLog log = stream.finish();
    log.frames = std::move(frames);
    return log;
}

GuideLogStream::GuideLogStream(GuideLogAxes axes, FrameSink sink, GuideLogListener *listener)
    : m_reader(std::make_unique<Reader>(axes, std::move(sink), listener))
{
}

GuideLogStream::~GuideLogStream() = default;

void GuideLogStream::feed(std::string_view bytes) { m_reader->feed(bytes); }

GuideLog GuideLogStream::finish() { return m_reader->finish(); }

bool GuideLogStream::looksLikeGuideLog() const { return m_reader->sawGuideLogLine(); }

std::size_t GuideLogStream::frames() const { return m_reader->frames(); }

} // namespace velmora
