#include "atomic_file.h"

#include "file_contents.h"
#include "full_folder.h"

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
        QCOMPARE(writeFileAtomically(path, "short\r\n"), QString());
        QCOMPARE(fileContents(path), QByteArray("short\r\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList{"data.txt"});
    }

    void aMissingFolderIsAFailure()
    {
        QTemporaryDir dir;
        QVERIFY(!writeFileAtomically(dir.filePath("no/such/x.txt"), "x").isEmpty());
        QVERIFY(QDir(dir.path()).entryList(QDir::Files).isEmpty());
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

        QVERIFY(!writeFileAtomically(full.path("new.txt"), "tiny").isEmpty());
        QCOMPARE(full.names(), QStringList{"config.txt"});
    }
};

QTEST_GUILESS_MAIN(AtomicFileTest)
#include "atomic_file_test.moc"
