/*
 * Checks that writeFileAtomically either replaces a whole file or leaves the folder as it was. An
 * empty QString means success, and any other text is the reason for the failure. Contents are
 * given either at once or piece by piece through a PieceWriter, and the tests list the folder
 * afterwards so that a stray file beside the target shows up.
 */
#include "atomic_file.h"

#include "file_contents.h"
#include "full_folder.h"
#include "special_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

class AtomicFileTest : public QObject {
    Q_OBJECT

private slots:
    void writesANewFileAndReplacesAnOldOneWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("data.txt");
        QCOMPARE(writeFileAtomically(path, "a longer first content\r\n"), QString());
        // Shorter than the first content, so writing over the old bytes in place would leave the
        // tail of the longer text behind and fail the comparison.
        QCOMPARE(writeFileAtomically(path, "short\r\n"), QString());
        QCOMPARE(fileContents(path), QByteArray("short\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.txt"});
    }

    void aMissingFolderIsAFailure()
    {
        QTemporaryDir dir;
        // The folders "no" and "such" do not exist, so the call must come back with a reason.
        QVERIFY(!writeFileAtomically(dir.filePath("no/such/x.txt"), "x").isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
    }

    void onlyARegularFileOrALinkToOneIsReplaced()
    {
        // Replacing a link's pipe or device by a regular file would break whatever uses it
        // (run as root, a device node of the system).
        if (!UnixSpecialFiles)
            QSKIP(NoUnixSpecialFiles);
        QTemporaryDir dir;
        const auto at = [&](const char *name) { return dir.filePath(name); };
        QVERIFY(makePipe(at("pipe")));
        QVERIFY(QFile::link(at("pipe"), at("link-to-pipe")));
        QVERIFY(QFile::link(EndlessDevice, at("link-to-device")));
        QVERIFY(QDir(dir.path()).mkdir("folder"));
        QVERIFY(QFile::link(at("folder"), at("link-to-folder")));
        const QString special = "it is not a regular file (a device, a pipe or a socket)";
        const QList<std::pair<QString, QString>> refused{{at("pipe"), special},
                                                        {at("link-to-pipe"), special},
                                                        {at("link-to-device"), special},
                                                        {at("link-to-folder"), "it is a folder, not a file"}};
        // A link is judged by what it leads to: link-to-pipe gets the same reason as the pipe
        // itself.
        for (const auto &[path, why] : refused)
            QCOMPARE(writeFileAtomically(path, "settings\r\n"), why);
        // Had the pipe been replaced, the name would still exist but isFile() would be true, so
        // both halves are needed.
        QVERIFY(QFileInfo(at("pipe")).exists() && !QFileInfo(at("pipe")).isFile());
        for (const char *link : {"link-to-pipe", "link-to-device", "link-to-folder"})
            QVERIFY2(QFileInfo(at(link)).isSymLink(), link);
        QCOMPARE(QFileInfo(at("link-to-device")).symLinkTarget(), EndlessDevice);
        // QDir::System makes Qt list pipes and device nodes, and QDir::Hidden would reveal a
        // leftover whose name starts with a dot. The expected names are in entryList's default
        // order, by name.
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::System | QDir::Hidden | QDir::NoDotAndDotDot),
                 (QStringList{"folder", "link-to-device", "link-to-folder", "link-to-pipe", "pipe"}));

        // A link to a regular file: the file it points to is replaced, the link stays.
        QCOMPARE(writeFileAtomically(at("target.txt"), "old\r\n"), QString());
        QVERIFY(QFile::link(at("target.txt"), at("link-to-file")));
        QCOMPARE(writeFileAtomically(at("link-to-file"), "new\r\n"), QString());
        QVERIFY(QFileInfo(at("link-to-file")).isSymLink());
        QCOMPARE(fileContents(at("target.txt")), QByteArray("new\r\n"));
    }

    void aFullDiskLeavesThePreviousFileAndSaysWhy()
    {
        // Small contents stay in the buffer until the flush, which is where the disk is full.
        FullFolder full({{"config.txt", "the good settings\r\n"}});
        VELMORA_REQUIRE_FULL_FOLDER(full);
        const QByteArray content(8000, 'x');
        const QString why = writeFileAtomically(full.path("config.txt"), content);
        QVERIFY2(!why.isEmpty(), "a failed flush must not count as saved");
        QCOMPARE(fileContents(full.path("config.txt")), QByteArray("the good settings\r\n"));
        QCOMPARE(full.names(), QStringList{"config.txt"}); // no half-written file beside it

        // Here there is no earlier file to keep, so the failed save must leave no new.txt at all,
        // even for four bytes.
        QVERIFY(!writeFileAtomically(full.path("new.txt"), "tiny").isEmpty());
        QCOMPARE(full.names(), QStringList{"config.txt"});

        // Made in pieces: the same.
        const QString inPieces = writeFileAtomically(full.path("config.txt"), [](const PieceWriter &write) {
            // 100 pieces of 100 bytes make 10,000 bytes. A failure that shows only after the last
            // piece must still reach the caller as a reason.
            for (int k = 0; k < 100; ++k)
                write(std::string(100, 'y'));
        });
        QVERIFY2(!inPieces.isEmpty(), "a failed flush must not count as saved");
        QCOMPARE(fileContents(full.path("config.txt")), QByteArray("the good settings\r\n"));
        QCOMPARE(full.names(), QStringList{"config.txt"});
    }

    void aFileMadeInPiecesIsWrittenWhole()
    {
        QTemporaryDir dir;
        const QString path = dir.filePath("page.html");
        QCOMPARE(writeFileAtomically(path, "old\r\n"), QString());
        QCOMPARE(writeFileAtomically(path,
                                     [](const PieceWriter &write) {
                                         write("<html>");
                                         // One large piece between two small ones: 6 + 70,000 + 8
                                         // bytes must arrive in order, with the bare "\n" at the
                                         // end kept as it is.
                                         write(std::string(70000, 'x'));
                                         write("</html>\n");
                                     }),
                 QString());
        QCOMPARE(fileContents(path), "<html>" + QByteArray(70000, 'x') + "</html>\n");
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"page.html"});
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomic_file_test.moc"
