/*
 * Names recording files after their start time, reads that time back from a journal's name, and
 * recovers the samples of a journal that was not saved. stamped() and journalStartTime() share one
 * name layout and must change together. JournalRecovery takes the bytes in pieces of any size:
 * feed() joins them into lines, takeLine() sorts complete lines into samples and unreadable ones,
 * and finish() hands over the result.
 */
#include "recording_journal.h"

#include "tracking_data_file.h"

#include <charconv>
#include <cstdio>
#include <utility>

namespace velmora {

namespace {

constexpr std::string_view JournalPrefix = "journal-";
constexpr std::string_view AutomaticPrefix = "tracking-";
constexpr std::string_view Extension = ".txt";

std::string stamped(std::string_view prefix, const LocalTime &t, int copy)
{
    char stamp[32];
    std::snprintf(stamp, sizeof stamp, "%04d-%02d-%02d-%02d%02d%02d", t.year, t.month, t.day, t.hour, t.minute,
                  t.second);
    std::string name(prefix);
    name += stamp;
    // Copy 1 adds nothing; copy 2 ends the name in "-2.txt".
    if (copy > 1)
        name += "-" + std::to_string(copy);
    name += Extension;
    return name;
}

/// The whole of `text` as a number of exactly `digits` digits.
std::optional<int> digits(std::string_view text, std::size_t count)
{
    if (text.size() != count)
        return std::nullopt;
    int value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops quietly at the first character that does not fit, so the end test is what
    // refuses "1a"; the sign test refuses "-1", which has the right length for two digits. Empty
    // text already fails with an error, before front() is reached.
    if (error != std::errc() || end != text.data() + text.size() || text.front() == '-' || text.front() == '+')
        return std::nullopt;
    return value;
}

} // namespace

std::string journalFileName(const LocalTime &started, int copy) { return stamped(JournalPrefix, started, copy); }

std::string automaticFileName(const LocalTime &started, int copy) { return stamped(AutomaticPrefix, started, copy); }

std::optional<LocalTime> journalStartTime(std::string_view name)
{
    if (!name.starts_with(JournalPrefix) || !name.ends_with(Extension))
        return std::nullopt;
    name.remove_prefix(JournalPrefix.size());
    name.remove_suffix(Extension.size());
    // YYYY-MM-DD-HHMMSS, then perhaps "-N" for a name that was taken.
    if (name.size() < 17 || name[4] != '-' || name[7] != '-' || name[10] != '-')
        return std::nullopt;
    const std::string_view copy = name.substr(17);
    // The copy number is only checked, not returned: nothing or "-2" passes, a lone "-" does not.
    if (!copy.empty() && (copy.size() < 2 || copy[0] != '-' || !digits(copy.substr(1), copy.size() - 1)))
        return std::nullopt;
    const auto year = digits(name.substr(0, 4), 4), month = digits(name.substr(5, 2), 2),
               day = digits(name.substr(8, 2), 2), hour = digits(name.substr(11, 2), 2),
               minute = digits(name.substr(13, 2), 2), second = digits(name.substr(15, 2), 2);
    if (!year || !month || !day || !hour || !minute || !second)
        return std::nullopt;
    if (*month < 1 || *month > 12 || *day < 1 || *day > 31 || *hour > 23 || *minute > 59 || *second > 60)
        return std::nullopt;
    return LocalTime{*year, *month, *day, *hour, *minute, *second};
}

void JournalRecovery::feed(std::string_view bytes)
{
    // A sample's line is some 20 bytes; a "line" far longer is noise, counted but not kept.
    constexpr std::size_t LongestLine = 256;
    while (!bytes.empty()) {
        const std::size_t lf = bytes.find('\n');
        // The piece keeps its line feed and holds at least one byte, so back() below is valid.
        const std::string_view piece = bytes.substr(0, lf == std::string_view::npos ? bytes.size() : lf + 1);
        bytes.remove_prefix(piece.size());
        const bool complete = piece.back() == '\n';
        // The limit counts the line end too: 256 bytes are kept, 257 are not. The flag then holds
        // until the next line feed, so the rest of the line is dropped however many calls it
        // spans, and m_line stays bounded.
        if (!m_overlong && m_line.size() + piece.size() > LongestLine) {
            m_overlong = true;
            m_line.clear();
        }
        // The chunk ended inside a line; its start waits in m_line for the next call.
        if (!complete) {
            if (!m_overlong)
                m_line += piece;
            continue;
        }
        if (m_overlong) {
            ++m_recovered.unreadable;
        } else if (m_line.empty()) {
            // A line that lies whole within one chunk is passed on without being copied into
            // m_line.
            takeLine(piece);
        } else {
            m_line += piece;
            takeLine(m_line);
        }
        m_line.clear();
        m_overlong = false;
    }
}

void JournalRecovery::takeLine(std::string_view whole)
{
    // Both callers pass a line that ends in a line feed, so the size is at least 1 and the
    // subtraction cannot wrap.
    std::string_view line = whole.substr(0, whole.size() - 1);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    if (isTrackingDataLine(line)) {
        // Appends the line with its own ending, so the recovered text keeps the journal's bytes
        // for each sample.
        m_recovered.text += whole;
        ++m_recovered.samples;
    } else {
        ++m_recovered.unreadable;
    }
}

// Call it once, after the last feed(), since the result is moved out. A last line without its end
// is reported through cutLine alone and enters neither count.
RecoveredJournal JournalRecovery::finish()
{
    // No line end: the write of this sample never finished.
    m_recovered.cutLine = m_overlong || !m_line.empty();
    return std::move(m_recovered);
}

RecoveredJournal recoverJournal(std::string_view journal)
{
    JournalRecovery recovery;
    recovery.feed(journal);
    return recovery.finish();
}

std::string journalStartText(const LocalTime &t)
{
    // Seconds are left out: 21:04:09 shows as 21:04.
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d, %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return when;
}

std::string recoveryQuestion(int samples, const LocalTime &t)
{
    return "A recording of " + std::to_string(samples) + (samples == 1 ? " sample" : " samples") + " from "
           + journalStartText(t) + " was not saved. Save it now?";
}

} // namespace velmora
