#include "recording_files.h"

#include "file_sync.h"
#include "regular_file.h"

#include <QDir>
#include <QLockFile>

#include <algorithm>
#include <tuple>

namespace velmora {

namespace {

LocalTime localTime(const QDateTime &t)
{
    const QDate d = t.date();
    const QTime h = t.time();
    return {d.year(), d.month(), d.day(), h.hour(), h.minute(), h.second()};
}

/// The samples of the journal `file`, read a piece at a time; the reason when a read fails.
QString recoverFrom(QFile &file, RecoveredJournal &content)
{
    JournalRecovery recovery;
    QByteArray piece(64 * 1024, Qt::Uninitialized);
    for (;;) {
        const qint64 got = file.read(piece.data(), piece.size());
        if (got < 0)
            return file.errorString();
        if (got == 0)
            break;
        recovery.feed(std::string_view(piece.constData(), std::size_t(got)));
    }
    content = recovery.finish();
    return {};
}

} // namespace

RecordingFiles::RecordingFiles(QString folder, std::function<QDateTime()> now)
    : m_folder(std::move(folder)), m_now(std::move(now))
{
}

RecordingFiles::~RecordingFiles() { close(); }

void RecordingFiles::start()
{
    close();
    m_problem.clear();
    m_unwritten.clear();
    m_started = localTime(m_now());
    if (!QDir().mkpath(m_folder)) {
        m_problem = QString("The journal could not be made: the folder %1 could not be created.").arg(m_folder);
        return;
    }
    // A name of its own: a journal kept from an earlier recording is never written over.
    for (int copy = 1; copy < 1000; ++copy) {
        m_file.setFileName(QDir(m_folder).filePath(QString::fromStdString(journalFileName(m_started, copy))));
        // Unbuffered: a failed write says why (the disk is full), and what it did not take
        // stays in m_unwritten instead of in a buffer that hides the failure.
        if (m_file.open(QIODevice::WriteOnly | QIODevice::NewOnly | QIODevice::Unbuffered))
            break;
        if (!m_file.exists()) {
            m_problem = QString("The journal %1 could not be made: %2").arg(m_file.fileName(), m_file.errorString());
            return;
        }
    }
    if (!m_file.isOpen()) {
        m_problem = QString("The journal could not be made in %1: every name is taken.").arg(m_folder);
        return;
    }
    m_lock = std::make_unique<QLockFile>(m_file.fileName() + ".lock");
    m_lock->tryLock(0);
    m_sync.start(m_file.handle());
}

void RecordingFiles::append(const std::string &line)
{
    if (!m_file.isOpen())
        return;
    // Into the system at once, so a killed program loses nothing; to the disk in the background.
    // Lines a failed write held back go first, so the journal keeps its order.
    const bool heldUp = !m_unwritten.empty(); // an earlier write failed
    m_unwritten += line;
    // A write that takes part of the text says nothing; the next one says why it stopped.
    while (!m_unwritten.empty()) {
        const qint64 written = m_file.write(m_unwritten.data(), qint64(m_unwritten.size()));
        if (written <= 0)
            break;
        m_unwritten.erase(0, std::size_t(written));
    }
    if (!m_unwritten.empty()) {
        if (!heldUp) {
            const QString why = m_file.error() == QFileDevice::ResourceError
                                    ? QString("the disk is full (%1)").arg(m_file.errorString())
                                    : m_file.errorString();
            m_problem = QString("The journal %1 could not be written: %2").arg(m_file.fileName(), why);
        }
        m_file.unsetError();
        return;
    }
    if (heldUp) // caught up: every held-back line is in the journal now
        m_problem.clear();
    m_sync.request();
}

void RecordingFiles::closeFile()
{
    m_sync.stop();
    if (m_file.isOpen())
        m_file.close();
    if (m_lock)
        m_lock->unlock();
    m_lock.reset();
}

void RecordingFiles::close() { closeFile(); }

void RecordingFiles::remove()
{
    const bool open = m_file.isOpen();
    closeFile();
    if (open)
        m_file.remove();
}

RecordingFiles::Saved RecordingFiles::saveBeside(const QByteArray &text)
{
    if (!QDir().mkpath(m_folder))
        return {QString(), QString("the folder %1 could not be created").arg(m_folder)};
    QFile file;
    for (int copy = 1; copy < 1000 && !file.isOpen(); ++copy) {
        file.setFileName(QDir(m_folder).filePath(QString::fromStdString(automaticFileName(m_started, copy))));
        if (!file.open(QIODevice::WriteOnly | QIODevice::NewOnly) && !file.exists())
            return {file.fileName(), file.errorString()};
    }
    if (!file.isOpen())
        return {QString(), QString("every name for it in %1 is taken").arg(m_folder)};
    // The journal goes once this file is safe, so it must be on the disk, not only written.
    if (file.write(text) != text.size() || !file.flush() || !syncFile(file.handle())) {
        const QString why = file.errorString();
        file.close();
        file.remove();
        return {file.fileName(), why};
    }
    file.close();
    return {file.fileName(), QString()};
}

std::vector<LeftJournal> RecordingFiles::leftJournals() const
{
    std::vector<LeftJournal> left;
    const QDir folder(m_folder);
    const QString running = journalPath();
    for (const QFileInfo &info : folder.entryInfoList({"journal-*.txt"}, QDir::Files, QDir::Name)) {
        const std::optional<LocalTime> started = journalStartTime(info.fileName().toStdString());
        if (!started || info.absoluteFilePath() == QFileInfo(running).absoluteFilePath())
            continue;
        // A lock held by a live program means its recording still runs; a crashed one's is stale.
        auto lock = std::make_shared<QLockFile>(info.absoluteFilePath() + ".lock");
        if (!lock->tryLock(0))
            continue;
        LeftJournal journal{info.absoluteFilePath(), *started, {}, lock, {}};
        const OpenedFile opened = openRegularFile(journal.path);
        journal.readProblem = opened.file ? recoverFrom(*opened.file, journal.content) : opened.problem;
        if (!journal.readProblem.isEmpty())
            journal.content = {};
        left.push_back(std::move(journal));
    }
    std::stable_sort(left.begin(), left.end(), [](const LeftJournal &a, const LeftJournal &b) {
        const auto key = [](const LocalTime &t) {
            return std::tuple(t.year, t.month, t.day, t.hour, t.minute, t.second);
        };
        return key(a.started) < key(b.started);
    });
    return left;
}

bool RecordingFiles::removeLeftJournal(const LeftJournal &left)
{
    const bool removed = QFile::remove(left.path);
    if (left.lock)
        left.lock->unlock();
    return removed;
}

RecordingFiles::Saved RecordingFiles::setAsideLeftJournal(const LeftJournal &left)
{
    const QFileInfo info(left.path);
    Saved aside;
    for (int copy = 1; copy < 1000 && aside.path.isEmpty() && aside.problem.isEmpty(); ++copy) {
        const QString name = "unreadable-" + info.completeBaseName() + (copy > 1 ? "-" + QString::number(copy) : "")
                             + "." + info.suffix();
        const QString target = info.dir().filePath(name);
        if (QFileInfo::exists(target))
            continue;
        QFile file(left.path);
        if (file.rename(target))
            aside.path = target;
        else
            aside.problem = file.errorString();
    }
    if (aside.path.isEmpty() && aside.problem.isEmpty())
        aside.problem = QString("every name for it in %1 is taken").arg(info.absolutePath());
    if (left.lock)
        left.lock->unlock();
    return aside;
}

} // namespace velmora
