/*
 * Runs RecordingFiles against real files: the journal that grows during a recording, the table
 * saved beside it, and the journals found later that no running program writes. The clock is
 * passed in, so file names are predictable: 22:14:05 on 15 January 2025 gives
 * journal-2025-01-15-221405.txt. A recording goes from start() through append() to either close(),
 * which keeps the journal, or remove(), which deletes it. Two RecordingFiles on one folder stand
 * for two programs running at once.
 */
#include "recording_files.h"

#include "file_contents.h"
#include "full_folder.h"
#include "special_files.h"

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A clock that stands at one moment of a night.
std::function<QDateTime()> at(int hour, int minute, int second)
{
    // The numbers are captured by value because the returned function outlives the arguments.
    // Every call gives the same moment, so two starts compete for the same file name.
    return [=] { return QDateTime(QDate(2025, 1, 15), QTime(hour, minute, second)); };
}

} // namespace

class RecordingFilesTest : public QObject {
    Q_OBJECT

private slots:
    void theJournalIsNamedByItsStartAndHoldsEachLineAtOnce()
    {
        QTemporaryDir dir;
        const QString folder = dir.filePath("data/velmora"); // made when first needed
        RecordingFiles files(folder, at(22, 14, 5));
        files.start();
        QCOMPARE(files.journalPath(), folder + "/journal-2025-01-15-221405.txt");
        files.append(" .125 -.5  1 \r\n");
        // Read while the recording is still open: the line must be in the file as soon as append()
        // returns, not only after close().
        QCOMPARE(fileContents(files.journalPath()), QByteArray(" .125 -.5  1 \r\n"));
        files.append(" .25 -.5  1 \r\n");
        QCOMPARE(fileContents(files.journalPath()), QByteArray(" .125 -.5  1 \r\n .25 -.5  1 \r\n"));
        QVERIFY(files.problem().isEmpty());

        // Another recording started in the same second never writes over a kept journal.
        const QString first = files.journalPath();
        // close() clears journalPath() but keeps the file, which is why the path was copied first.
        files.close();
        QVERIFY(files.journalPath().isEmpty());
        files.start();
        QCOMPARE(files.journalPath(), folder + "/journal-2025-01-15-221405-2.txt");
        QCOMPARE(fileContents(first), QByteArray(" .125 -.5  1 \r\n .25 -.5  1 \r\n"));
        const QString second = files.journalPath();
        // remove() deletes the journal of the current recording together with its ".lock" file,
        // and must not touch the closed one.
        files.remove();
        QVERIFY(!QFile::exists(second));
        QVERIFY(QFile::exists(first));
        QVERIFY(!QFile::exists(second + ".lock"));
    }

    void aFullTableIsSavedUnderANewNameAndOnTheDisk()
    {
        QTemporaryDir dir;
        RecordingFiles files(dir.path(), at(22, 14, 5));
        files.start();
        // Takes the very name the clock would give the table, so saveBeside has to go on to "-2"
        // and leave these bytes alone.
        QFile taken(dir.filePath("tracking-2025-01-15-221405.txt"));
        QVERIFY(taken.open(QIODevice::WriteOnly));
        taken.write("an earlier night\r\n");
        taken.close();

        const RecordingFiles::Saved saved = files.saveBeside(" 1 2  1 \r\n");
        QVERIFY(saved.problem.isEmpty());
        QCOMPARE(saved.path, dir.filePath("tracking-2025-01-15-221405-2.txt"));
        QCOMPARE(fileContents(saved.path), QByteArray(" 1 2  1 \r\n"));
        QCOMPARE(fileContents(taken.fileName()), QByteArray("an earlier night\r\n"));
    }

    void aFolderThatCannotBeMadeIsSaidAndNothingIsWritten()
    {
        QTemporaryDir dir;
        QFile blocker(dir.filePath("velmora"));
        QVERIFY(blocker.open(QIODevice::WriteOnly)); // a file where the folder should be
        blocker.close();
        RecordingFiles files(dir.filePath("velmora"), at(1, 2, 3));
        files.start();
        QVERIFY(files.journalPath().isEmpty());
        // The problem has to name the folder, so that the reader knows which path is blocked.
        QVERIFY(files.problem().contains(dir.filePath("velmora")));
        files.append(" 1 2  1 \r\n"); // goes nowhere, harms nothing
        const RecordingFiles::Saved saved = files.saveBeside(" 1 2  1 \r\n");
        QVERIFY(!saved.problem.isEmpty());
    }

    void aFullDiskIsSaidAndRemovesNoSavedFile()
    {
        FullFolder full;
        VELMORA_REQUIRE_FULL_FOLDER(full);
        RecordingFiles files(full.path(""), at(1, 2, 3));
        files.start();
        const QByteArray line(4096, '1');
        // Stops at the first reported problem. If none comes, it gives up after 40 lines of 4,098
        // bytes, 163,920 in all, and the check below fails.
        for (int k = 0; k < 40 && files.problem().isEmpty(); ++k)
            files.append(line.toStdString() + "\r\n");
        QVERIFY(!files.problem().isEmpty());
        const RecordingFiles::Saved saved = files.saveBeside(QByteArray(200000, '2'));
        QVERIFY(!saved.problem.isEmpty());
        QVERIFY(!QFile::exists(saved.path)); // no half file is left
    }

    void aJournalHeldUpByAFullDiskSaysWhyAndCatchesUpWhenThereIsRoom()
    {
        FullFolder full;
        VELMORA_REQUIRE_FULL_FOLDER(full);
        RecordingFiles files(full.path(""), at(1, 2, 3));
        files.start();
        QByteArray expected;
        const auto append = [&](int k) {
            // The number at the start makes each line different, so a lost, repeated or misplaced
            // line shows in the final comparison.
            const std::string line = " " + std::to_string(k) + " " + std::string(2000, '5') + "  1 \r\n";
            // Every line is expected, including those the full disk holds back, since they have to
            // be written later.
            expected += QByteArray::fromStdString(line);
            files.append(line);
        };
        int k = 0;
        while (k < 40 && files.problem().isEmpty())
            append(k++);
        // The text must give the real cause, not the generic "Unknown error".
        QVERIFY2(files.problem().contains("the disk is full"), qPrintable(files.problem()));
        QVERIFY(!files.problem().contains("Unknown error"));
        append(k++); // held back too, and said once

        QVERIFY(QFile::remove(full.path(".filler"))); // the person makes room
        // This append has to write the lines held back before its own, and clears the problem once
        // they are all in the file.
        append(k++);
        QCOMPARE(files.problem(), QString());
        const QString journal = files.journalPath();
        files.close();
        QCOMPARE(fileContents(journal), expected); // every line, in order, none twice
    }

    void leftJournalsAreThoseNoRunningVelmoraWrites()
    {
        QTemporaryDir dir;
        const auto leave = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // Two whole lines and a third cut off after " 5": this must give 2 samples with cutLine
        // set.
        leave("journal-2025-01-15-221405.txt", " 1 2  1 \r\n 3 4  1 \r\n 5");
        leave("journal-2025-01-14-201000.txt", " 7 8  2 \r\n");
        // Neither this table nor the notes file below may be offered: only names made of
        // "journal-" and a start time count.
        leave("tracking-2025-01-13-201000.txt", " 9 9  1 \r\n");
        leave("journal-notes.txt", "not a journal\r\n");

        RecordingFiles running(dir.path(), at(23, 0, 0));
        running.start();
        running.append(" 1 1  1 \r\n");
        RecordingFiles next(dir.path(), at(23, 30, 0)); // another Velmora started meanwhile

        {
            const std::vector<LeftJournal> left = next.leftJournals();
            QCOMPARE(left.size(), size_t(2)); // the running one is not offered
            // The oldest comes first: 14 January precedes 15 January although its file was made
            // second.
            QCOMPARE(QFileInfo(left[0].path).fileName(), QString("journal-2025-01-14-201000.txt"));
            QCOMPARE(left[1].content.samples, 2);
            QVERIFY(left[1].content.cutLine);
            // The start time matches the one in the file name, 2025-01-15-221405.
            QCOMPARE(left[1].started, (LocalTime{2025, 1, 15, 22, 14, 5}));
            // While offered, no other Velmora offers it too.
            QCOMPARE(running.leftJournals().size(), size_t(0));
            QVERIFY(RecordingFiles::removeLeftJournal(left[0]));
            QVERIFY(!QFile::exists(left[0].path + ".lock"));
        }
        // The list above ended with its block and gave up its claim on the 15 January journal.
        // With this close, next finds two again: that one and the journal started at 23:00:00.
        running.close(); // ended without an answer: now it is left too
        const std::vector<LeftJournal> left = next.leftJournals();
        QCOMPARE(left.size(), size_t(2));
        QCOMPARE(QFileInfo(left[1].path).fileName(), QString("journal-2025-01-15-230000.txt"));
        QCOMPARE(left[1].content.text, std::string(" 1 1  1 \r\n"));
    }

    void aJournalOfAnySizeIsReadWhole()
    {
        // Two samples, then the zeros a crash can leave where the file system had grown it:
        // far more than a night's journal, and still offered.
        QTemporaryDir dir;
        QFile file(dir.filePath("journal-2025-01-15-221405.txt"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(" 1 2  1 \r\n 3 4  1 \r\n");
        // Growing the file fills it with zero bytes up to 65 MiB. They belong to no whole line, so
        // the text must end after the second sample and cutLine must be set.
        QVERIFY(file.resize(65 * 1024 * 1024));
        file.close();
        // The RecordingFiles is a temporary that is gone after this statement, so the list must
        // stay usable without it.
        const std::vector<LeftJournal> left = RecordingFiles(dir.path(), at(23, 0, 0)).leftJournals();
        QCOMPARE(left.size(), size_t(1));
        QVERIFY(left[0].readProblem.isEmpty());
        QCOMPARE(left[0].content.text, std::string(" 1 2  1 \r\n 3 4  1 \r\n"));
        QVERIFY(left[0].content.cutLine);
    }

    void aJournalThatCannotBeReadIsListedWithTheReason()
    {
        if (!UnixSpecialFiles)
            QSKIP("a file's permissions forbid reading it only on Unix");
        QTemporaryDir dir;
        const QString path = dir.filePath("journal-2025-01-15-221405.txt");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(" 1 2  1 \r\n");
        file.close();
        QVERIFY(file.setPermissions(QFileDevice::WriteOwner));
        std::vector<LeftJournal> left;
        {
            // Root may read a file whatever its permissions, so this stands around the one call
            // that has to be refused.
            const PermissionsApply asAnyUser;
            left = RecordingFiles(dir.path(), at(23, 0, 0)).leftJournals();
        }
        QCOMPARE(left.size(), size_t(1));
        QCOMPARE(left[0].path, path);
        // Without its first letter the word matches both "Permission" and "permission".
        QVERIFY2(left[0].readProblem.contains("ermission"), qPrintable(left[0].readProblem));
        QCOMPARE(left[0].content.samples, 0);
        // No samples could be read, yet the file may hold some, so it must not count as empty.
        QVERIFY(!left[0].empty());
    }

    void aJournalSetAsideIsRenamedNeverOverAnotherFile()
    {
        QTemporaryDir dir;
        const auto leave = [&](const QString &name, const QByteArray &text) {
            QFile file(dir.filePath(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(text);
        };
        // 2,400 zero bytes contain no sample, but the journal still has to be offered and not
        // taken for an empty one.
        leave("journal-2025-01-15-221405.txt", QByteArray(2400, '\0'));
        leave("unreadable-journal-2025-01-15-221405.txt", "set aside at an earlier start");
        const std::vector<LeftJournal> left = RecordingFiles(dir.path(), at(23, 0, 0)).leftJournals();
        QCOMPARE(left.size(), size_t(1));
        QVERIFY(!left[0].empty());
        // Setting aside puts "unreadable-" before the name. That name is already taken here, so
        // the file must become "-2" with its bytes unchanged, and the old name and its ".lock"
        // must be gone.
        const RecordingFiles::Saved aside = RecordingFiles::setAsideLeftJournal(left[0]);
        QVERIFY(aside.problem.isEmpty());
        QCOMPARE(aside.path, dir.filePath("unreadable-journal-2025-01-15-221405-2.txt"));
        QCOMPARE(fileContents(aside.path), QByteArray(2400, '\0'));
        QCOMPARE(fileContents(dir.filePath("unreadable-journal-2025-01-15-221405.txt")),
                 QByteArray("set aside at an earlier start"));
        QVERIFY(!QFile::exists(left[0].path));
        QVERIFY(!QFile::exists(left[0].path + ".lock"));
        QVERIFY(RecordingFiles(dir.path(), at(23, 0, 0)).leftJournals().empty()); // no longer offered
    }
};

// This main creates a QCoreApplication, so the tests need no display.
QTEST_GUILESS_MAIN(RecordingFilesTest)
#include "recording_files_test.moc"
