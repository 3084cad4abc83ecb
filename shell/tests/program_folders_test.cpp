/*
 * Checks which folders the program uses for its data, settings, saved files and recordings,
 * installed or run from a build folder. The data-driven test makes a small tree under a temporary
 * root and hands programFolders explicit program, config and home paths. The other two ask
 * currentProgramFolders about the running test process itself, so their results depend on where
 * the test executable lies and on its environment.
 */
#include "program_folders.h"

#include <QtTest>

using namespace velmora;

class ProgramFoldersTest : public QObject {
    Q_OBJECT

private slots:
    void layoutDecidesWhereFilesLie_data()
    {
        QTest::addColumn<QString>("executable"); // below the temporary root
        QTest::addColumn<QStringList>("folders"); // made below the root
        QTest::addColumn<QStringList>("files");   // made below the root
        QTest::addColumn<bool>("installed");

        QTest::newRow("build folder") << "build" << QStringList{"build"} << QStringList{} << false;
        QTest::newRow("installed") << "usr/bin" << QStringList{"usr/bin", "usr/share/velmora"} << QStringList{} << true;
        QTest::newRow("other prefix") << "opt/v/bin" << QStringList{"opt/v/bin", "opt/v/share/velmora"}
                                      << QStringList{} << true;
        // The name bin is not enough: src/share exists here but holds no velmora folder, so
        // everything stays beside the program.
        QTest::newRow("a build folder named bin") << "src/bin" << QStringList{"src/bin", "src/share"}
                                                  << QStringList{} << false;
        // The reverse case: share/velmora is there, but the program's own folder is not called
        // bin.
        QTest::newRow("share folder beside a build folder") << "src/build"
                                                            << QStringList{"src/build", "src/share/velmora"}
                                                            << QStringList{} << false;
        QTest::newRow("share/velmora is a file") << "usr/bin" << QStringList{"usr/bin", "usr/share"}
                                                 << QStringList{"usr/share/velmora"} << false;
    }

    void layoutDecidesWhereFilesLie()
    {
        QFETCH(QString, executable);
        QFETCH(QStringList, folders);
        QFETCH(QStringList, files);
        QFETCH(bool, installed);

        QTemporaryDir root;
        QVERIFY(root.isValid());
        for (const QString &folder : folders)
            QVERIFY(QDir(root.path()).mkpath(folder));
        // Opening for writing creates an empty file, and the temporary QFile closes it at once.
        // The parent folder must exist already, so the folders are made first.
        for (const QString &file : files)
            QVERIFY(QFile(root.filePath(file)).open(QIODevice::WriteOnly));
        const QString program = root.filePath(executable);
        // Neither this folder nor home is created, so the expected paths must come out even when
        // nothing exists there yet.
        const QString config = root.filePath("home/.config");
        const QString home = root.filePath("home");

        const ProgramFolders found = programFolders(program, config, home);
        QCOMPARE(found.installed, installed);
        QCOMPARE(found.program, program);
        if (installed) {
            // cleanPath resolves the "..": usr/bin/../share/velmora is expected as
            // usr/share/velmora below the root.
            QCOMPARE(found.data, QDir::cleanPath(program + "/../share/velmora"));
            QCOMPARE(found.settings, config + "/velmora");
            QCOMPARE(found.saving, home);
        } else {
            QCOMPARE(found.data, program);
            QCOMPARE(found.settings, program);
            QCOMPARE(found.saving, program);
        }
    }

    void aProgramRunFromItsBuildFolderKeepsEverythingBesideIt()
    {
        // This test runs from the build folder, like the program built beside it.
        const ProgramFolders found = currentProgramFolders();
        QVERIFY(!found.installed);
        QCOMPARE(found.program, QCoreApplication::applicationDirPath());
        QCOMPARE(found.settings, found.program);
        QCOMPARE(found.data, found.program);
        QVERIFY(QFileInfo::exists(found.data + "/ae35.wav"));
    }

    void recordingsGoToTheUsersDataFolderWhereverTheProgramRuns()
    {
        // A crashed run's journal must be found by the next run, installed or not.
#ifdef _WIN32
        // Windows keeps a user's data under AppData\Local, which no variable moves.
        QVERIFY2(currentProgramFolders().recordings.endsWith("/AppData/Local/velmora"),
                 qPrintable(currentProgramFolders().recordings));
#else
        QTemporaryDir data;
        QVERIFY(data.isValid());
        const QByteArray before = qgetenv("XDG_DATA_HOME");
        qputenv("XDG_DATA_HOME", data.path().toLocal8Bit());
        const ProgramFolders found = currentProgramFolders();
        // The variable is put back before the comparison, because a failing QCOMPARE returns at
        // once and would leave it naming a temporary folder that is then deleted. An empty old
        // value counts as unset.
        if (before.isEmpty())
            qunsetenv("XDG_DATA_HOME");
        else
            qputenv("XDG_DATA_HOME", before);
        QCOMPARE(found.recordings, data.filePath("velmora"));
#endif
        QCOMPARE(besideProgram("/some/build").recordings, QString("/some/build"));
    }
};

// Makes a QCoreApplication, which applicationDirPath needs, without requiring a display.
QTEST_GUILESS_MAIN(ProgramFoldersTest)
#include "program_folders_test.moc"
