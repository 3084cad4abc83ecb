/*
 * Drives the guider dialog from the menu bar down to the preferences file and back. GuiderRun
 * starts the program over fakes with a preferences file in the test's folder; a test then queues a
 * handler for the dialog, opens it, and checks what was kept or which message came up. The handler
 * has to be queued first, because opening a modal dialog does not return until it closes. Kept
 * values are also read back through readRememberedGuider and merged into a parsed command line, as
 * a next start would need. Further tests cover refusal during a recording, the startup prompt's
 * wording and unusable entries.
 */
#include "app_over_fakes.h"
#include "command_line.h"
#include "guider_dialog.h"
#include "guider_preferences.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A run over fakes whose preferences file lies in the test's folder.
struct GuiderRun : AppOverFakes {
    // The app's windows hold this as a raw pointer. A derived struct's members are destroyed
    // before its base's, so the tests end with run.app.reset(): the app goes first and never
    // outlives the settings it points to.
    std::unique_ptr<QSettings> preferences;

    // Kind and preferences are set after makeApp(), which the windows need, and before the test
    // starts the app, so the startup prompt already sees the chosen kind.
    explicit GuiderRun(LinkOptions::Kind kind = LinkOptions::DefaultKind)
    {
        preferences = std::make_unique<QSettings>(folder.filePath("velmora.conf"), QSettings::IniFormat);
        makeApp();
        windows().guider.run.kind = kind;
        windows().guider.preferences = preferences.get();
    }

    // Looks at the menu bar's own top-level actions, not inside submenus, and compares the whole
    // text. Returns null when none matches, so a caller that triggers the result relies on the
    // entry being there.
    QAction *menuCommand(const QString &text)
    {
        for (QAction *action : form().menuBar()->actions())
            if (action->text() == text)
                return action;
        return nullptr;
    }
};

} // namespace

class GuiderDialogTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); }
    // QtTest calls this after each test function and each data row, so a window left open is
    // reported against the row that left it.
    void cleanup() { QCOMPARE(leftoverWindows(), QStringList()); }

    void menuBesideSetupKeepsTheChoiceForTheNextStart()
    {
        GuiderRun run;
        QVERIFY(run.start());
        const QList<QAction *> menu = run.form().menuBar()->actions();
        QCOMPARE(menu.size(), 2);
        QCOMPARE(menu[0]->text(), QString("Setup"));
        QCOMPARE(menu[1]->text(), QString("Guider"));

        // Queued before the menu command is triggered: trigger() returns only once the handler has
        // clicked OK.
        whenModal<GuiderDialog>([](GuiderDialog *dialog) {
            // Every link this build can make is offered, the current one chosen.
            for (const LinkChoice &choice : availableLinks())
                QVERIFY(dialog->guiderButton(choice.kind));
            QVERIFY(dialog->guiderButton(LinkOptions::DefaultKind)->isChecked());
            QVERIFY(dialog->xyButton()->isChecked());
            QVERIFY(!dialog->hostBox()->isEnabled());
            QVERIFY(dialog->noteLabel()->text().contains("at its next start"));
            dialog->guiderButton(LinkOptions::Kind::Phd2)->setChecked(true);
            QVERIFY(dialog->hostBox()->isEnabled());
            QVERIFY(!dialog->fileBox()->isEnabled());
            // The blanks around the name are deliberate: the value read back below must be
            // "guider.local" without them.
            dialog->hostBox()->setText("  guider.local ");
            dialog->portBox()->setValue(4401);
            QVERIFY(dialog->raDecButton()->isEnabled()); // PHD2 sends RA and Dec with every step
            dialog->raDecButton()->setChecked(true);
            // The simulator knows only the camera's axes: RA and Dec cannot be chosen for it.
            dialog->guiderButton(LinkOptions::Kind::Simulator)->setChecked(true);
            QVERIFY(!dialog->raDecButton()->isEnabled());
            QCOMPARE(dialog->chosen().axes, GuideAxes::Camera);
            // The RA and Dec choice survives the detour: chosen() gives Camera while the simulator
            // is selected and RaDec again once PHD2 is back.
            dialog->guiderButton(LinkOptions::Kind::Phd2)->setChecked(true);
            QCOMPARE(dialog->chosen().axes, GuideAxes::RaDec);
            dialog->okButton()->click();
        });
        run.menuCommand("Guider")->trigger();
        QVERIFY(!run.windows().guiderDialog.exists());
        QVERIFY(run.messageBox.shown.empty());

        // The next start reads it, unless its command line names a link.
        const QSettings kept(run.folder.filePath("velmora.conf"), QSettings::IniFormat);
        // Read through a second QSettings on the same path. Objects on one file within a process
        // share their values, so no sync() is needed before this.
        const RememberedGuider remembered = readRememberedGuider(kept);
        QVERIFY(remembered.present);
        QCOMPARE(remembered.link.kind, LinkOptions::Kind::Phd2);
        QCOMPARE(remembered.link.host, std::string("guider.local"));
        QCOMPARE(remembered.link.port, 4401);
        QCOMPARE(remembered.link.axes, GuideLogAxes::RaDec);
        CommandLine next = parseCommandLine({"velmora"});
        takeRememberedLink(next, remembered.link);
        QCOMPARE(next.link.kind, LinkOptions::Kind::Phd2);
        // Link and axes are merged separately: --link keeps the kind at Replay, yet the remembered
        // axes still apply because no --axes was given.
        CommandLine overridden = parseCommandLine({"velmora", "--link", "replay:a.txt"});
        takeRememberedLink(overridden, remembered.link);
        QCOMPARE(overridden.link.kind, LinkOptions::Kind::Replay);
        QCOMPARE(overridden.link.axes, GuideAxes::RaDec); // the axes stay the person's choice
        // The reverse case: --axes xy wins over the remembered RaDec.
        CommandLine xy = parseCommandLine({"velmora", "--axes", "xy"});
        takeRememberedLink(xy, remembered.link);
        QCOMPARE(xy.link.axes, GuideAxes::Camera);
        // The settings file is not the place for it.
        QVERIFY(!QFile::exists(run.folder.filePath("config.txt")));

        // The dialog opens again on what was kept.
        whenModal<GuiderDialog>([](GuiderDialog *dialog) {
            QVERIFY(dialog->guiderButton(LinkOptions::Kind::Phd2)->isChecked());
            QCOMPARE(dialog->hostBox()->text(), QString("guider.local"));
            QCOMPARE(dialog->portBox()->value(), 4401);
            QVERIFY(dialog->raDecButton()->isChecked());
            dialog->reject();
        });
        run.form().openGuider();
        run.app.reset();
    }

    // The kind travels as an int and is cast back in the test. The message column holds just the
    // beginning of the expected text, which is compared with startsWith.
    void aMissingEntryIsNamedAndNothingIsKept_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("message");
        QTest::newRow("PHD2 without a host") << int(LinkOptions::Kind::Phd2) << "Please enter PHD2's host";
        QTest::newRow("replay without a file") << int(LinkOptions::Kind::Replay) << "Please choose the file to replay.";
    }
    void aMissingEntryIsNamedAndNothingIsKept()
    {
        QFETCH(int, kind);
        QFETCH(QString, message);
        GuiderRun run;
        QVERIFY(run.start());
        whenModal<GuiderDialog>([&](GuiderDialog *dialog) {
            dialog->guiderButton(LinkOptions::Kind(kind))->setChecked(true);
            // Both entries are blanked in each row, so the chosen guider alone decides which is
            // missed. A host of one blank counts as missing, and exactly one message is expected.
            dialog->hostBox()->setText(" ");
            dialog->fileBox()->clear();
            dialog->okButton()->click();
            QVERIFY(dialog->isVisible()); // the dialog stays for a correction
            dialog->reject();
        });
        run.form().openGuider();
        QCOMPARE(int(run.messageBox.shown.size()), 1);
        QVERIFY(run.messageBox.shown[0].message.startsWith(message));
        QCOMPARE(run.messageBox.shown[0].title, QString("Guider"));
        // The kind stands for the whole choice: a refused OK followed by a cancel must leave no
        // trace of it in the preferences.
        QVERIFY(!run.preferences->contains("guider/kind"));
        run.app.reset();
    }

    void refusedWhileRecording()
    {
        GuiderRun run;
        QVERIFY(run.start());
        // Recording must be running before openGuider(), since the refusal depends on it.
        run.form().startRecording();
        run.form().openGuider(); // no dialog comes: a modal one would stop the test here
        QVERIFY(!run.windows().guiderDialog.exists());
        QCOMPARE(int(run.messageBox.shown.size()), 1);
        QVERIFY(run.messageBox.shown[0].message.startsWith("The guider cannot be changed while a recording runs"));
        run.app.reset();
    }

    // The simulator shares MaxIm's wording; of these three kinds, PHD2 alone has its own.
    void promptNamesTheChosenGuider_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("text");
        const QString maxim = "Make sure that MaxIm is already running before clicking CONTINUE";
        QTest::newRow("simulator") << int(LinkOptions::Kind::Simulator) << "Run MaxIm" << maxim;
        QTest::newRow("automation object") << int(LinkOptions::Kind::Maxim) << "Run MaxIm" << maxim;
        QTest::newRow("PHD2") << int(LinkOptions::Kind::Phd2) << "Run PHD2"
                              << "Make sure that PHD2 is already running before clicking CONTINUE";
    }
    void promptNamesTheChosenGuider()
    {
        QFETCH(int, kind);
        QFETCH(QString, caption);
        QFETCH(QString, text);
        GuiderRun run(static_cast<LinkOptions::Kind>(kind));
        QString shownCaption, shownText;
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            shownCaption = prompt->windowTitle();
            shownText = prompt->label()->text();
            prompt->continueButton()->click();
        });
        // Starts the app directly, as the handler queued above reads and answers the prompt
        // itself.
        QVERIFY(run.app->start());
        QCOMPARE(shownCaption, caption);
        QCOMPARE(shownText, text);
        run.app.reset();
    }

    void keptValuesThatCannotBeUsedAreLeftOutWithAReason_data()
    {
        QTest::addColumn<QStringList>("entries"); // key=value
        QTest::addColumn<QString>("problem");
        QTest::newRow("unknown guider") << QStringList{"guider/kind=telepathy"} << "'telepathy' is no guider";
        // A port ends at 65535, so 70000 is a number but no port; it gets the same message as
        // "soon".
        QTest::newRow("port out of range") << QStringList{"guider/kind=phd2", "guider/phd2Port=70000"}
                                           << "PHD2's port is not a number";
        QTest::newRow("port not a number") << QStringList{"guider/kind=phd2", "guider/phd2Port=soon"}
                                           << "PHD2's port is not a number";
        QTest::newRow("empty host") << QStringList{"guider/kind=phd2", "guider/phd2Host= "} << "PHD2's host is empty";
        QTest::newRow("replay without file") << QStringList{"guider/kind=replay"} << "no file to replay";
        QTest::newRow("unknown axes") << QStringList{"guider/kind=sim", "guider/axes=altaz"} << "'altaz' are neither";
    }
    void keptValuesThatCannotBeUsedAreLeftOutWithAReason()
    {
        QFETCH(QStringList, entries);
        QFETCH(QString, problem);
        QTemporaryDir folder;
        QSettings preferences(folder.filePath("velmora.conf"), QSettings::IniFormat);
        // Splits at the first equals sign: "guider/phd2Port=70000" gives the key "guider/phd2Port"
        // and the value "70000". A later equals sign would stay in the value.
        for (const QString &entry : entries)
            preferences.setValue(entry.section('=', 0, 0), entry.section('=', 1));
        const RememberedGuider remembered = readRememberedGuider(preferences);
        QVERIFY(!remembered.present);
        QVERIFY2(remembered.problem.contains(problem), qPrintable(remembered.problem));

        // Nothing kept: nothing used, nothing said.
        QSettings empty(folder.filePath("empty.conf"), QSettings::IniFormat);
        // Absent and unusable both give present == false; the problem text tells them apart, being
        // empty when nothing was kept.
        QVERIFY(!readRememberedGuider(empty).present);
        QVERIFY(readRememberedGuider(empty).problem.isEmpty());
    }
};

// The moc include has to follow the class, because a Q_OBJECT class defined in a .cpp gets its
// meta-object code from there.
QTEST_MAIN(GuiderDialogTest)
#include "guider_dialog_test.moc"
