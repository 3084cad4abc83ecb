#pragma once

#include "background_sync.h"
#include "recording_journal.h"

#include <QDateTime>
#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLockFile;

namespace velmora {

/// A journal left by a recording that never ended, held so no other Velmora takes it too.
struct LeftJournal {
    QString path;
    LocalTime started;
    RecoveredJournal content;
    std::shared_ptr<QLockFile> lock;
    QString readProblem; ///< why it could not be read (then `content` is empty); empty when read

    /// Nothing at all was written to it: the recording ended before its first sample.
    bool empty() const
    {
        return readProblem.isEmpty() && content.samples == 0 && content.unreadable == 0 && !content.cutLine;
    }
};

/// The files of a night in one folder: the journal of the running recording, and the files a
/// full table is saved to. The journal is written and flushed at every sample and pushed to
/// the disk in the background; a lock beside it tells other runs of Velmora it is in use.
class RecordingFiles : public RecordingJournal {
public:
    /// `now` gives the local time; tests pass their own.
    explicit RecordingFiles(QString folder, std::function<QDateTime()> now = &QDateTime::currentDateTime);
    ~RecordingFiles() override;

    void start() override;
    void append(const std::string &line) override;
    void close() override;
    void remove() override;

    QString folder() const { return m_folder; }
    /// The running recording's journal; empty when there is none.
    QString journalPath() const { return m_file.isOpen() ? m_file.fileName() : QString(); }
    /// Why the journal could not be made or written; empty while all is well, and again once
    /// the lines a failed write held back are written.
    QString problem() const { return m_problem; }

    /// Where the samples of a full table went, or why they could not.
    struct Saved {
        QString path;
        QString problem; ///< empty when saved
    };
    /// Saves `text` beside the journal, named by the running recording's start time, never
    /// over an existing file, and on the disk before this returns.
    Saved saveBeside(const QByteArray &text);

    /// Journals of recordings that never ended, oldest first: not the running one, nor any a
    /// running Velmora still writes. Each is locked until the LeftJournal goes. Each is read
    /// whole, whatever its size; one that cannot be read is listed with the reason.
    std::vector<LeftJournal> leftJournals() const;
    /// Deletes a left journal: its samples are saved or deliberately discarded.
    static bool removeLeftJournal(const LeftJournal &left);
    /// Renames a left journal that cannot be offered to "unreadable-journal-....txt" beside it
    /// (never over another file), so it is kept but no longer offered; gives the new path, or
    /// why it stays where it is.
    static Saved setAsideLeftJournal(const LeftJournal &left);

private:
    void closeFile();

    QString m_folder;
    std::function<QDateTime()> m_now;
    QFile m_file;
    std::unique_ptr<QLockFile> m_lock;
    BackgroundSync m_sync;
    LocalTime m_started;
    QString m_problem;
    std::string m_unwritten; ///< lines a failed write held back, written first next time
};

} // namespace velmora
