#pragma once

// The journal of a running recording: every sample is appended to a file as it is taken, one
// line of the tracking data file each, so a crash or a power cut loses at most the sample
// being written. What is left of a journal at the next start is recovered from here.

#include <optional>
#include <string>
#include <string_view>

namespace velmora {

/// Where the engine writes a recording's samples as it takes them.
class RecordingJournal {
public:
    virtual ~RecordingJournal() = default;
    /// A recording starts: a fresh, empty journal.
    virtual void start() = 0;
    /// One sample, as its tracking data file line; handed to the system before this returns.
    virtual void append(const std::string &line) = 0;
    /// The recording ended: no more samples. The journal stays unless it was removed.
    virtual void close() = 0;
    /// The samples are safe elsewhere, or deliberately discarded: the journal goes.
    virtual void remove() = 0;
    /// False when appended lines are thrown away: the engine then does not write them.
    virtual bool keepsLines() const { return true; }
};

/// Keeps nothing: for tests and tools that run the engine without files.
class NoJournal : public RecordingJournal {
public:
    void start() override {}
    void append(const std::string &) override {}
    void close() override {}
    void remove() override {}
    bool keepsLines() const override { return false; }
};

/// A local date and time to the second, as the files of a night are named by.
struct LocalTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool operator==(const LocalTime &) const = default;
};

/// "journal-2025-01-15-221405.txt"; `copy` 2, 3, ... adds "-2", "-3" for names already taken.
std::string journalFileName(const LocalTime &started, int copy = 1);
/// The start time a journal's file name tells, or nothing when it is not a journal's name.
std::optional<LocalTime> journalStartTime(std::string_view fileName);
/// "tracking-2025-01-15-221405.txt" (and "-2", ... as above): the file a full table is saved to.
std::string automaticFileName(const LocalTime &started, int copy = 1);

/// The samples left in a journal.
struct RecoveredJournal {
    std::string text;      ///< every complete sample line, as written: a tracking data file
    int samples = 0;       ///< lines in `text`
    int unreadable = 0;    ///< complete lines that were not a sample, left out
    bool cutLine = false;  ///< the last line was cut short (the power went during a write)
};

/// Recovers a journal a piece at a time, so one of any size is read without holding it
/// whole: only its sample lines are kept.
class JournalRecovery {
public:
    /// The next bytes of the journal.
    void feed(std::string_view bytes);
    /// What the journal held, once it is all fed; a last line without its line end counts as
    /// cut. Called once, at the end.
    RecoveredJournal finish();

private:
    void takeLine(std::string_view whole);

    RecoveredJournal m_recovered;
    std::string m_line;      ///< the start of a line, from an earlier piece
    bool m_overlong = false; ///< that line is longer than any sample's: its bytes are dropped
};

/// Every complete line of a journal that reads as a sample; a last line without its line end
/// is left out.
RecoveredJournal recoverJournal(std::string_view journal);

/// When a recording started, as the recovery names it: "2025-01-15, 22:14".
std::string journalStartText(const LocalTime &started);

/// "A recording of N samples from <date, time> was not saved. Save it now?"
std::string recoveryQuestion(int samples, const LocalTime &started);

} // namespace velmora
