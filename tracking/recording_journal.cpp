#include "recording_journal.h"

#include "tracking_data_file.h"

#include <charconv>
#include <cstdio>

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

RecoveredJournal recoverJournal(std::string_view journal)
{
    RecoveredJournal recovered;
    recovered.text.reserve(journal.size());
    while (!journal.empty()) {
        const std::size_t lf = journal.find('\n');
        if (lf == std::string_view::npos) {
            recovered.cutLine = true; // no line end: the write of this sample never finished
            break;
        }
        const std::string_view whole = journal.substr(0, lf + 1);
        journal.remove_prefix(lf + 1);
        std::string_view line = whole.substr(0, lf);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (isTrackingDataLine(line)) {
            recovered.text += whole;
            ++recovered.samples;
        } else {
            ++recovered.unreadable;
        }
    }
    return recovered;
}

std::string recoveryQuestion(int samples, const LocalTime &t)
{
    char when[40];
    std::snprintf(when, sizeof when, "%04d-%02d-%02d, %02d:%02d", t.year, t.month, t.day, t.hour, t.minute);
    return "A recording of " + std::to_string(samples) + (samples == 1 ? " sample" : " samples") + " from " + when
           + " was not saved. Save it now?";
}

} // namespace velmora
