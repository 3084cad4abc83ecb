/*
 * Drives the Setup dialog with simulated keys and clicks, and checks what reaches the live
 * settings, the polling timer, the graph settings, the message box and config.txt. init() builds a
 * new program and dialog holder for each test and cleanup() takes them down again. Most tests load
 * the dialog through showDialog(), edit boxes, press Save (Command1), Cancel (Cancel_data),
 * Program Defaults (program_data) or Load Last Saved (User_data), then compare the outcome. Tests
 * of the modal opening queue their steps on a timer first, because openSetupDialog() returns after
 * the dialog has gone.
 */
#include "config_file.h"
#include "engine_probe.h"
#include "setup_dialog.h"
#include "full_folder.h"
#include "setup_dialog_api.h"
#include "special_files.h"
#include "test_program.h"

#include <QAccessible>
#include <QCheckBox>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QTimer>

#include <memory>

using namespace velmora;
using namespace velmora::test;

namespace {

// Records the periods it is given, in milliseconds, and starts no timer. A test can so check the
// value and how often it was set; an empty list means that no period was set.
class FakePollingTimer : public PollingTimer {
public:
    std::vector<int> periods;
    void setPeriodMs(int periodMs) override { periods.push_back(periodMs); }
};

// The record Save writes right after start-up: the start-up values and graph settings.
const QByteArray StartUpRecord = "10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1  0  0  300  2  1  300  2  1";

// Box names in settings-file order, and the texts a start-up load shows in them.
const char *const BoxNames[] = {"abortdelay", "dev_count", "minus_dev", "plus_dev", "sequence_delay",
                                "timer_interval", "x_abort", "y_minus_dev", "y_plus_dev", "y_abort",
                                "arcsec_pix"};
// Same order as BoxNames, since boxTexts() collects the texts in that order and the two lists are
// compared as a whole.
const QStringList StartUpTexts{"10", "5", "-0.8", "0.8", "5", "200", "0.5", "-0.8", "0.8", "0.5", "1"};

// Takes the settings as text for comparing a state before and after some action. Whether a value
// is held as a number or as text makes no difference here; tests that care about it compare
// LiveValue objects.
QStringList liveTexts(const LiveSettings &s)
{
    QStringList texts;
    for (const LiveValue *v : {&s.timer_interval, &s.user_set_delay, &s.pixel_scale, &s.arcsecperpixel,
                               &s.abort_enable_mode, &s.abort_delay, &s.x_abort, &s.y_abort, &s.plus_dev,
                               &s.minus_dev, &s.y_plus_dev, &s.y_minus_dev, &s.dev_count})
        texts << QString::fromStdString(v->text());
    return texts;
}

// Uses the order of the last six fields of a settings record: width, height and start of the X
// graph, then the same for the Y graph.
QList<double> graphSettings(const GraphState &g)
{
    return {g.x.width, g.x.height, g.x.start, g.y.width, g.y.height, g.y.start};
}

} // namespace

// Fixture and tests in one class. Qt Test runs each private slot as a test, with init() before and
// cleanup() after it; a slot whose name ends in _data fills the table of rows for the slot with
// the same name without that ending.
class SetupDialogTest : public QObject {
    Q_OBJECT

    std::unique_ptr<TestProgram> t;
    std::unique_ptr<SetupWindows> setup;
    FakePollingTimer timer;

    Program &program() { return t->program; }
    // The engine's own settings, open to change. Tests write to them directly to set up a state
    // before the dialog loads, and read them to see what the dialog committed.
    LiveSettings &live() { return t->engine.editSettings(); }
    // box(), button() and checkBox() use this result at once, so a test has to load the dialog
    // before it calls them.
    SetupDialog *dialog() { return setup->dialog.peek(); }
    // findChild() matches the type and the object name, so the names in the tests have to equal
    // those set in the dialog.
    QLineEdit *box(const char *name) { return dialog()->findChild<QLineEdit *>(name); }
    QPushButton *button(const char *name) { return dialog()->findChild<QPushButton *>(name); }
    QCheckBox *checkBox(const char *name) { return dialog()->findChild<QCheckBox *>(name); }
    QString configPath() const { return programPath(t->folder.path(), QStringLiteral("config.txt")); }

    /// Loads the dialog if needed and shows it, active, without a modal loop of its own.
    bool showDialog()
    {
        SetupDialog *d = setup->dialog.get();
        d->show();
        d->activateWindow();
        // Focus moves and key presses depend on an active window, and the field checks hang on
        // focus. Callers wrap this in QVERIFY, so a window that does not become active in time
        // ends the test here and not at some later comparison.
        return QTest::qWaitForWindowActive(d);
    }

    /// The user clicks into a box, replaces its text and types `text`.
    void type(const char *name, const QString &text)
    {
        QLineEdit *b = box(name);
        // Moving the focus here takes it from the box that had it, which runs that box's check
        // before a key is typed. The text typed afterwards stays unchecked until Enter or until
        // the focus leaves.
        b->setFocus(Qt::MouseFocusReason);
        b->selectAll();
        QTest::keyClicks(b, text);
    }

    // Runs the check of the box while the focus stays in it.
    void enter(const char *name) { QTest::keyClick(box(name), Qt::Key_Return); }
    // A simulated mouse press moves the focus as a real one does, so the box being left is checked
    // before the button acts. QPushButton::click() would skip that step.
    void click(const char *name) { QTest::mouseClick(button(name), Qt::LeftButton); }

    QStringList boxTexts()
    {
        QStringList texts;
        for (const char *name : BoxNames)
            texts << box(name)->text();
        return texts;
    }

    // Joins title and message, so one comparison covers both, together with the number and order
    // of the messages.
    QStringList messages() const
    {
        QStringList shown;
        for (const auto &m : t->messageBox.shown)
            shown << m.title + ": " + m.message;
        return shown;
    }

    // Opening with WriteOnly empties a file that is already there, so the content replaces the old
    // one in full.
    void writeConfig(const QByteArray &content)
    {
        QFile file(configPath());
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(content);
    }

    // Gives an empty array for a file that is missing as well as for one with no bytes. Tests that
    // need to know whether the file is there ask QFile::exists().
    QByteArray readConfig()
    {
        QFile file(configPath());
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }

private slots:
    // Calls writeConfigFile() directly, with no dialog. The failed write has to return a problem
    // text and leave the earlier file byte for byte as it was, line end included.
    void aFullDiskKeepsThePreviousSettingsFile()
    {
        FullFolder full({{"config.txt", "the good settings\r\n"}});
        VELMORA_REQUIRE_FULL_FOLDER(full);
        const QString problem = writeConfigFile(full.path("config.txt"), ConfigRecord{});
        QVERIFY2(problem.startsWith("Could not write the settings file"), qPrintable(problem));
        QFile file(full.path("config.txt"));
        QVERIFY(file.open(QIODevice::ReadOnly));
        QCOMPARE(file.readAll(), QByteArray("the good settings\r\n"));
    }

    void init()
    {
        t = std::make_unique<TestProgram>();
        setup = std::make_unique<SetupWindows>(program());
        // The timer belongs to the fixture object and lives on from test to test, so the periods
        // of the test before have to be dropped.
        timer.periods.clear();
        program().pollingTimer = &timer;
    }

    void cleanup()
    {
        setup->dialog.close();
        // Deferred deletions otherwise wait for the event loop. Running them now lets the next
        // line show that no top-level window outlives its test, before the dialog holder and the
        // program are destroyed.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(QApplication::topLevelWidgets().isEmpty());
        setup.reset();
        t.reset();
    }

    void layoutAndNames()
    {
        QVERIFY(showDialog());
        QCOMPARE(dialog()->windowTitle(), QStringLiteral("Setup Parameters"));
        QCOMPARE(box("x_abort")->accessibleName(), QStringLiteral("X rms Alert Threshold"));
        // The texts are compared exactly, with the two blanks before "Threshold" here and the
        // trailing blank of "Save " below. The accessible name of that button has no such blank.
        QCOMPARE(box("minus_dev")->accessibleName(), QStringLiteral("X Negative Deviation  Threshold"));
        QCOMPARE(box("timer_interval")->accessibleName(), QStringLiteral("Timer Interval"));
        QCOMPARE(button("Command1")->text(), QStringLiteral("Save "));
        QCOMPARE(button("Command1")->accessibleName(), QStringLiteral("Save"));
        QCOMPARE(checkBox("arcsec_enable")->accessibleName(), QStringLiteral("Enable Pixel Scaling"));
        // A screen reader announces a control by its accessible name, so each edit box, button and
        // check box needs one. The object name is printed to show which control failed.
        for (QWidget *w : dialog()->findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w) || qobject_cast<QCheckBox *>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), qPrintable(w->objectName()));
        }
        // family() gives the family that was asked for, so this holds on a machine without that
        // font too.
        QCOMPARE(box("x_abort")->font().family(), QStringLiteral("MS Sans Serif"));
        QVERIFY(box("x_abort")->font().bold());
        QCOMPARE(boxTexts(), StartUpTexts);
    }

    // Each row is typed into a freshly loaded dialog with start-up values. The expected message
    // begins with its title because messages() joins the two, and a refused row expects the
    // start-up text of its box back.
    void fieldCheckOnEnter_data()
    {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message"); // empty when accepted
        QTest::addColumn<QString>("shown");
        const QString r20 = "Need an entry: Please enter a number between 0 and 20";
        QTest::newRow("x_abort 20") << "x_abort" << "20" << "" << "20";
        QTest::newRow("x_abort 20.5") << "x_abort" << "20.5" << r20 << "0.5";
        QTest::newRow("x_abort blanks around 7") << "x_abort" << " 7 " << "" << "7";
        QTest::newRow("sequence_delay 0") << "sequence_delay" << "0"
                                          << "Need an entry: Please enter a number between 0 and 1000" << "5";
        QTest::newRow("sequence_delay 0.5") << "sequence_delay" << "0.5"
                                            << "Need an entry: Please enter a number between 0 and 1000" << "5";
        QTest::newRow("sequence_delay 1") << "sequence_delay" << "1" << "" << "1";
        QTest::newRow("arcsec_pix 0") << "arcsec_pix" << "0"
                                      << "Need an entry: Please enter a number between 0 and 100" << "1";
        QTest::newRow("arcsec_pix 0.005") << "arcsec_pix" << "0.005"
                                          << "Need an entry: Please enter a number between 0 and 100" << "1";
        QTest::newRow("arcsec_pix 0.01") << "arcsec_pix" << "0.01" << "" << "0.01";
        QTest::newRow("arcsec_pix 100") << "arcsec_pix" << "100" << "" << "100";
        QTest::newRow("arcsec_pix keeps its text") << "arcsec_pix" << " 1.50 " << "" << " 1.50 ";
        QTest::newRow("minus_dev 0.1") << "minus_dev" << "0.1"
                                       << "Need an entry: Please enter a number between 0 and -20" << "-0.8";
        QTest::newRow("minus_dev -20") << "minus_dev" << "-20" << "" << "-20";
        QTest::newRow("minus_dev 0") << "minus_dev" << "0" << "" << "0";
        QTest::newRow("y_plus_dev abc") << "y_plus_dev" << "abc" << "Need a Number: Please enter a number" << "0.8";
        QTest::newRow("timer_interval 150.5") << "timer_interval" << "150.5" << "" << "150.5";
        QTest::newRow("abortdelay 10001") << "abortdelay" << "10001"
                                          << "Need an entry: Please enter a number between 0 and 10000" << "10";
        QTest::newRow("dev_count 101") << "dev_count" << "101"
                                       << "Need an entry: Please enter a number between 0 and 100" << "5";
    }

    void fieldCheckOnEnter()
    {
        QFETCH(QString, name);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shown);
        QVERIFY(showDialog());
        const QByteArray boxName = name.toLatin1();
        type(boxName, typed);
        enter(boxName);
        // An accepted row must show no message at all, a refused one exactly one.
        QCOMPARE(messages(), message.isEmpty() ? QStringList() : QStringList{message});
        QCOMPARE(box(boxName)->text(), shown);
        // Enter leaves the focus in the box, whether the text was accepted or refused.
        QVERIFY(box(boxName)->hasFocus());
        QVERIFY(dialog()->isVisible()); // Enter presses no button
    }

    void focusLossRunsTheCheck()
    {
        QVERIFY(showDialog());
        type("y_abort", "25");
        // 25 is above the limit of 20. Tab would move on to the next control, but the refusal has
        // to bring the focus back to this box along with its old text.
        QTest::keyClick(box("y_abort"), Qt::Key_Tab);
        QCOMPARE(messages(), QStringList{"Need an entry: Please enter a number between 0 and 20"});
        QCOMPARE(box("y_abort")->text(), QStringLiteral("0.5"));
        QVERIFY(box("y_abort")->hasFocus());

        type("y_abort", " 3 ");
        box("x_abort")->setFocus(Qt::MouseFocusReason);
        QCOMPARE(box("y_abort")->text(), QStringLiteral("3"));
        // Still the single message from the first attempt: " 3 " was accepted on leaving and
        // trimmed to 3.
        QCOMPARE(t->messageBox.shown.size(), size_t(1));
    }

    void focusLossCheckRunsBeforeTheButton()
    {
        QVERIFY(showDialog());
        // After Program Defaults a bare Save leaves the file alone. A written config.txt with 0.6
        // in it therefore proves that the check of x_abort ran ahead of the button's own action.
        click("program_data");
        type("x_abort", "0.6"); // no Enter: leaving the box for Save checks it first
        click("Command1");
        QVERIFY(!setup->dialog.exists());
        QCOMPARE(live().x_abort, LiveValue("0.6"));
        QVERIFY(readConfig().startsWith("10 5 -0.8 0.8 5 200 0.6 "));
    }

    void labelsLieUnderTheBoxesTheyRunInto()
    {
        QVERIFY(showDialog());
        // childAt() returns the topmost child at a point. A label stacked above the box would be
        // found there instead, and it would also take the clicks meant for the box.
        QLineEdit *yMinus = box("y_minus_dev");
        // "Y Neg. Deviation  Threshold" runs into this box: its left edge still belongs to it.
        QCOMPARE(dialog()->childAt(yMinus->geometry().topLeft() + QPoint(4, 4)), static_cast<QWidget *>(yMinus));
    }

    void rejectedFocusLossLeavesTheButtonUndone()
    {
        QVERIFY(showDialog());
        type("x_abort", "abc");
        // The press takes the focus from x_abort, whose check refuses "abc". The Save belonging to
        // that press must not happen, so the dialog stays open and no file appears.
        click("Command1");
        QCOMPARE(messages(), QStringList{"Need a Number: Please enter a number"});
        QVERIFY(setup->dialog.exists());
        QVERIFY(dialog()->isVisible());
        QVERIFY(box("x_abort")->hasFocus());
        QCOMPARE(box("x_abort")->text(), QStringLiteral("0.5"));
        QVERIFY(!QFile::exists(configPath()));

        type("y_abort", "99");
        // The same with a check box: 99 is refused as the focus leaves, and this click is lost.
        // The second click finds y_abort back at a valid text and ticks the box.
        QTest::mouseClick(checkBox("arcsec_enable"), Qt::LeftButton);
        QCOMPARE(t->messageBox.shown.size(), size_t(2));
        QVERIFY(!checkBox("arcsec_enable")->isChecked());
        QVERIFY(box("y_abort")->hasFocus());
        QTest::mouseClick(checkBox("arcsec_enable"), Qt::LeftButton);
        QVERIFY(checkBox("arcsec_enable")->isChecked());

        click("Command1"); // the next press works
        QVERIFY(!setup->dialog.exists());
        QVERIFY(QFile::exists(configPath()));
        QCOMPARE(live().pixel_scale.number(), 1.0);
        // No message has been added since the two refusals, so the later click and the Save went
        // through unhindered.
        QCOMPARE(t->messageBox.shown.size(), size_t(2));
    }

    void commitsAtOnceSurviveTheCloseControl()
    {
        QVERIFY(showDialog());
        type("sequence_delay", "10");
        enter("sequence_delay");
        type("arcsec_pix", " 1.50 ");
        enter("arcsec_pix");
        type("x_abort", "3");
        enter("x_abort");
        // The delay and the pixel scale reach the live settings on Enter. x_abort passed its check
        // as well, but waits for Save and so is still 0.5.
        QCOMPARE(live().user_set_delay, LiveValue("10"));
        QCOMPARE(live().arcsecperpixel, LiveValue(1.5));
        QCOMPARE(live().x_abort, LiveValue(0.5));

        // Closing the window neither saves nor undoes: what was committed at once stays, the 3 in
        // x_abort is lost, no period is set and no file is written.
        dialog()->close();
        QVERIFY(!setup->dialog.exists());
        QCOMPARE(live().user_set_delay, LiveValue("10"));
        QCOMPARE(live().arcsecperpixel, LiveValue(1.5));
        QCOMPARE(live().x_abort, LiveValue(0.5));
        QVERIFY(timer.periods.empty());
        QVERIFY(!QFile::exists(configPath()));
    }

    void saveAfterStartUpWritesTheExampleRecord()
    {
        QVERIFY(showDialog());
        click("Command1");
        QVERIFY(!setup->dialog.exists());
        QCOMPARE(timer.periods, std::vector<int>{200});
        const QByteArray written = readConfig();
        QVERIFY(written.endsWith("\r\n"));
        // simplified() turns each run of blanks into one and drops the line end, so the double
        // blanks of the record do not create empty fields. The 19 fields are eleven box texts, two
        // switches and six graph settings.
        const QList<QByteArray> fields = written.simplified().split(' ');
        QCOMPARE(fields.size(), 19);
        QCOMPARE(fields, StartUpRecord.simplified().split(' '));
        // Together with the check of the ending, this shows that the whole record stands on one
        // line.
        QCOMPARE(written.count("\r\n"), 1);

        // A later run: the values come back, and the graph settings take them at once.
        const QByteArray saved = written;
        // configPath() follows t, so after this the saved bytes have to be written again for the
        // new program to find them.
        t = std::make_unique<TestProgram>();
        setup = std::make_unique<SetupWindows>(program());
        writeConfig(saved);
        // All six values differ from those in the file, so the comparison at the end shows that
        // the load replaced each of them.
        program().graphs.x = {1000, 5, 20};
        program().graphs.y = {800, 0.5, 3};
        QVERIFY(showDialog());
        // Ticked beforehand so that the load has something to undo; the file holds 0 for this
        // switch.
        checkBox("abort_enable")->click();
        click("User_data");
        QVERIFY(t->messageBox.shown.empty());
        QCOMPARE(boxTexts(), StartUpTexts);
        QVERIFY(!checkBox("arcsec_enable")->isChecked());
        QVERIFY(!checkBox("abort_enable")->isChecked());
        QCOMPARE(graphSettings(program().graphs), (QList<double>{300, 2, 1, 300, 2, 1}));
    }

    void saveCommitsTheBoxesAndThePollingPeriod()
    {
        QVERIFY(showDialog());
        type("timer_interval", "150.5");
        enter("timer_interval");
        checkBox("arcsec_enable")->click();
        checkBox("abort_enable")->click();
        click("Command1");
        // The timer takes whole milliseconds: 150.5 reaches it as 150, while the live setting and
        // the file keep 150.5.
        QCOMPARE(timer.periods, std::vector<int>{150});
        QCOMPARE(live().timer_interval, LiveValue("150.5"));
        QCOMPARE(live().pixel_scale.number(), 1.0);
        QCOMPARE(live().abort_enable_mode.number(), 1.0);
        QVERIFY(readConfig().startsWith("10 5 -0.8 0.8 5 150.5 0.5 -0.8 0.8 0.5 1  1  1 "));
    }

    void aCheckBoxToggledByAssistiveTechnologyActsAsAClick()
    {
        QVERIFY(showDialog());
        for (const char *name : {"abort_enable", "arcsec_enable"}) {
            // The dialog has to notice a change of state that comes with no mouse event. Were it
            // to listen for clicks alone, the boxes would look ticked while Save still wrote 0 for
            // both switches.
            QAccessibleInterface *check = QAccessible::queryAccessibleInterface(checkBox(name));
            QVERIFY(check && check->actionInterface());
            // What a screen reader or an automation tool does: toggle, no mouse click.
            check->actionInterface()->doAction(QAccessibleActionInterface::toggleAction());
            QVERIFY2(checkBox(name)->isChecked(), name);
        }
        click("Command1");
        QCOMPARE(live().pixel_scale.number(), 1.0);
        QCOMPARE(live().abort_enable_mode.number(), 1.0);
        QVERIFY(readConfig().startsWith("10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1  1  1 "));
    }

    void theDialogsOwnTickingIsNoUserChange()
    {
        // A settings value only a file gives: ticked, but not 1; showing it must not make it 1.
        live().abort_enable_mode = 2;
        // Set before the dialog loads, because the boxes are ticked from the live values at that
        // moment. Both 2 and 0.5 count as ticked, and a Save without a click by the user has to
        // leave them as they are.
        live().pixel_scale = 0.5;
        QVERIFY(showDialog());
        QVERIFY(checkBox("abort_enable")->isChecked());
        QVERIFY(checkBox("arcsec_enable")->isChecked());
        click("Command1");
        QCOMPARE(live().abort_enable_mode.number(), 2.0);
        QCOMPARE(live().pixel_scale.number(), 0.5);
    }

    void programDefaultsThenSaveLeavesTheFile()
    {
        // This is no settings record, so a write by Save could not go unnoticed.
        writeConfig("untouched");
        live().x_abort = 3;
        live().timer_interval = 500;
        live().arcsecperpixel = 2;
        live().pixel_scale = 1;
        live().abort_enable_mode = 1;
        QVERIFY(showDialog());
        // The button fills the boxes with start-up texts and puts the two pixel settings into the
        // live settings at once. The other settings wait for Save, which is why x_abort is still 3
        // below.
        click("program_data");
        QCOMPARE(boxTexts(), StartUpTexts);
        QVERIFY(!checkBox("arcsec_enable")->isChecked());
        QVERIFY(!checkBox("abort_enable")->isChecked());
        QCOMPARE(live().arcsecperpixel.number(), 1.0); // at once
        QCOMPARE(live().pixel_scale.number(), 0.0);
        QCOMPARE(live().x_abort.number(), 3.0);

        // Save after Program Defaults commits the live settings and sets the polling period, but
        // leaves config.txt as it was.
        click("Command1");
        QCOMPARE(liveTexts(live()), liveTexts(LiveSettings::startUp()));
        QCOMPARE(timer.periods, std::vector<int>{200});
        QCOMPARE(readConfig(), QByteArray("untouched"));
    }

    void programDefaultsThenACheckThenSaveWritesTheFile()
    {
        writeConfig("old");
        QVERIFY(showDialog());
        click("program_data");
        box("dev_count")->setFocus(Qt::MouseFocusReason);
        // Enter on an unchanged text is enough: any field check after Program Defaults makes the
        // next Save write the file again.
        enter("dev_count");
        click("Command1");
        QCOMPARE(readConfig().simplified(), StartUpRecord.simplified());
    }

    void cancelRestoresEverything()
    {
        live().x_abort = 3;
        live().arcsecperpixel = 2.5;
        live().pixel_scale = 1;
        live().timer_interval = 400;
        // Taken before the dialog loads, as this is the state that Cancel has to bring back.
        const QStringList before = liveTexts(live());
        QVERIFY(showDialog());
        type("sequence_delay", "10");
        enter("sequence_delay");
        type("arcsec_pix", "4");
        enter("arcsec_pix");
        click("program_data");
        // Guards the test itself: were nothing changed by now, the restore below would prove
        // nothing.
        QVERIFY(liveTexts(live()) != before);

        click("Cancel_data");
        QCOMPARE(liveTexts(live()), before);
        // Cancel hands the restored interval to the timer, although no earlier step in this test
        // had set a period.
        QCOMPARE(timer.periods, std::vector<int>{400});
        QVERIFY(!QFile::exists(configPath()));
        // Loaded again at once, hidden, from the restored values.
        QVERIFY(setup->dialog.exists());
        QVERIFY(!dialog()->isVisible());
        QCOMPARE(box("x_abort")->text(), QStringLiteral("3"));
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("2.5"));
        QVERIFY(checkBox("arcsec_enable")->isChecked());

        // A sequence gap raises the alert delay; the next opening shows the moment of Cancel.
        live().abort_delay = 25;
        // The dialog is still loaded, so showing it does not fill the boxes again: abortdelay
        // reads 10 although the live value is 25 by now.
        QVERIFY(showDialog());
        QCOMPARE(box("abortdelay")->text(), QStringLiteral("10"));
    }

    void escapeIsCancel()
    {
        live().arcsecperpixel = 2;
        QVERIFY(showDialog());
        // Sets the live pixel scale to 1 at once. That it is 2 again afterwards shows that Escape
        // restored the settings and did not merely hide the dialog.
        click("program_data");
        QTest::keyClick(dialog(), Qt::Key_Escape);
        QCOMPARE(live().arcsecperpixel.number(), 2.0);
        QVERIFY(!dialog()->isVisible());
    }

    void theGuidersPixelScaleShowsUntilThePersonTypesOne()
    {
        // PHD2 answers its scale: Setup shows it; pixel scaling stays off until ticked.
        t->link.arcsecPerPixel = 1.53;
        // Passes the guider's scale on to the live settings. The dialog is not loaded yet, so it
        // picks up 1.53 when it loads.
        followGuiderPixelScale(*setup);
        QVERIFY(showDialog());
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("1.53"));
        QVERIFY(!checkBox("arcsec_enable")->isChecked());
        checkBox("arcsec_enable")->click();
        click("Command1");
        QCOMPARE(live().pixel_scale.number(), 1.0);
        QCOMPARE(live().arcsecperpixel.number(), 1.53);
        QVERIFY(readConfig().startsWith("10 5 -0.8 0.8 5 200 0.5 -0.8 0.8 0.5 1.53  1  0 "));
        QVERIFY(!t->engine.pixelScaleSetByPerson()); // saving what PHD2 gave is not choosing another

        // Another profile in PHD2; then a scale while the dialog is open waits for it to close.
        t->link.arcsecPerPixel = 2.06;
        // The Save closed the dialog, so the new scale is taken straight away. It may replace 1.53
        // because that value came from the guider and not from the person.
        followGuiderPixelScale(*setup);
        QVERIFY(showDialog());
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("2.06"));
        t->link.arcsecPerPixel = 3;
        // With the dialog open, neither the box nor the live setting moves from 2.06 to 3.
        followGuiderPixelScale(*setup);
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("2.06"));
        QCOMPARE(live().arcsecperpixel.number(), 2.06);
        // Cancel leaves the dialog loaded and hidden: it is loaded afresh with the new scale.
        click("Cancel_data");
        // The waiting scale is taken by this further call, once the dialog is hidden; Cancel
        // itself had restored 2.06.
        followGuiderPixelScale(*setup);
        QCOMPARE(live().arcsecperpixel.number(), 3.0);
        QVERIFY(showDialog());
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("3"));

        // A scale the person types is theirs for the rest of the run.
        type("arcsec_pix", "0.9");
        enter("arcsec_pix");
        click("Command1");
        t->link.arcsecPerPixel = 1.53;
        followGuiderPixelScale(*setup);
        // Neither the guider's new 1.53 nor the earlier 3 replaces the typed 0.9, even though the
        // dialog is closed and the scale could be taken.
        QCOMPARE(live().arcsecperpixel.number(), 0.9);
        QVERIFY(showDialog());
        QCOMPARE(box("arcsec_pix")->text(), QStringLiteral("0.9"));
    }

    void aScaleSavedFromTheSettingsFileIsThePersons()
    {
        writeConfig(StartUpRecord);
        t->link.arcsecPerPixel = 1.53;
        followGuiderPixelScale(*setup);
        QVERIFY(showDialog());
        click("User_data"); // the file's scale, 1
        // The live scale was the guider's 1.53 until now. Saving the file's 1 in its place counts
        // as the person's choice, so the guider's later 2.06 is ignored.
        click("Command1");
        QCOMPARE(live().arcsecperpixel.number(), 1.0);
        t->link.arcsecPerPixel = 2.06;
        followGuiderPixelScale(*setup);
        QCOMPARE(live().arcsecperpixel.number(), 1.0);
    }

    void loadLastSavedTakesTheLastWholeRecord()
    {
        // Records are counted in fields, not lines. The second group of 19 is spread over three
        // lines of 3, 8 and 8 fields, with blanks, a tab and a comma between them. The closing 1 2
        // 3 start a third group that is not complete, so the second one is loaded.
        writeConfig(StartUpRecord + " \r\n"
                    "20 6 -0.5\r\n0.50\t+5,.2E3 +0.5 -7 .5 9 10\r\n"
                    "1 1 500 3 2 400 4 3\r\n  \r\n1 2 3");
        live().x_abort = 3;
        const QStringList before = liveTexts(live());
        QVERIFY(showDialog());
        click("program_data");
        click("User_data");
        QVERIFY(t->messageBox.shown.empty());
        // The boxes show normalised numbers: "0.50" becomes 0.5, "+5" becomes 5 and ".2E3" becomes
        // 200.
        QCOMPARE(boxTexts(), (QStringList{"20", "6", "-0.5", "0.5", "5", "200", "0.5", "-7", "0.5", "9", "10"}));
        QVERIFY(checkBox("arcsec_enable")->isChecked());
        QVERIFY(checkBox("abort_enable")->isChecked());
        QCOMPARE(graphSettings(program().graphs), (QList<double>{500, 3, 2, 400, 4, 3}));
        // The loaded 0.5 is in the box only. Unlike the graph settings, which change at once,
        // x_abort waits for a Save.
        QCOMPARE(live().x_abort.number(), 3.0);

        // Cancel puts back the live settings but not the graph settings; Program Defaults'
        // program_data_clicked survived the load, so nothing was written.
        click("Cancel_data");
        QCOMPARE(graphSettings(program().graphs), (QList<double>{500, 3, 2, 400, 4, 3}));
        QCOMPARE(liveTexts(live()), before);
    }

    void loadLastSavedPixelSwitch()
    {
        // Keeps the first eleven fields and replaces the two switches: 2 for pixel scaling, then 1
        // for the alert.
        writeConfig(StartUpRecord.left(StartUpRecord.indexOf("  0  0")) + " 2 1 300 2 1 300 2 1");
        // Makes the box start out ticked, so that the load visibly clears it.
        live().pixel_scale = 1;
        QVERIFY(showDialog());
        QVERIFY(checkBox("arcsec_enable")->isChecked());
        click("User_data");
        QVERIFY(!checkBox("arcsec_enable")->isChecked()); // 2 is not 1
        QVERIFY(checkBox("abort_enable")->isChecked());
        click("Command1");
        QCOMPARE(live().pixel_scale.number(), 2.0); // the switch as the file held it
    }

    void loadLastSavedLeavesOutWhatTheBoxesWouldRefuse()
    {
        // Values a Setup box refuses would reach the readouts, the journal and the next Save:
        // each one is left out and named, and its box keeps what it showed.
        writeConfig("10 5 -0.8 0.8 0 1E+308 -1 -0.8 0.8 abc 1E+308 1 1 600 x 2 300 2 1\r\n");
        // These differ from the start-up 0.5, so the boxes of the two refused thresholds show
        // clearly that they kept their own values, 3 and 4.
        live().x_abort = 3;
        live().y_abort = 4;
        QVERIFY(showDialog());
        // The file has "x" in the place of this height, so 1.5 has to survive while its neighbours
        // change to 600 and 2.
        program().graphs.x.height = 1.5;
        click("User_data");
        // One message covers the whole load and lists the refused fields in file order, each under
        // the name of its box or graph setting. The bounds are the real ones, so the delay reads 1
        // to 1000.
        QCOMPARE(messages(),
                 QStringList{"Settings File: Some settings in the settings file "
                             + QDir::toNativeSeparators(configPath())
                             + " were not loaded; they keep the values they had:\n"
                               "Sequence Delay: 0 is outside 1 to 1000\n"
                               "Timer Interval: 1E+308 is outside 100 to 6000\n"
                               "X rms Alert Threshold: -1 is outside 0 to 20\n"
                               "Y rms Alert Threshold: not a number\n"
                               "arcsec/pixel: 1E+308 is outside 0.01 to 100\n"
                               "X graph's Graph Height: not a number"});
        QCOMPARE(boxTexts(), (QStringList{"10", "5", "-0.8", "0.8", "5", "200", "3", "-0.8", "0.8", "4", "1"}));
        // A refused field does not hold back the others: the switch is loaded although the scale
        // beside it was left out.
        QVERIFY(checkBox("arcsec_enable")->isChecked());
        QCOMPARE(graphSettings(program().graphs), (QList<double>{600, 1.5, 2, 300, 2, 1}));

        // What Save keeps and writes is what the boxes show.
        click("Command1");
        QCOMPARE(live().user_set_delay, LiveValue("5"));
        QCOMPARE(live().timer_interval, LiveValue("200"));
        QCOMPARE(timer.periods, std::vector<int>{200});
        // The refused fields are gone from the file as well: 0 became 5, the interval 1E+308
        // became 200, and "x" became 1.5.
        QCOMPARE(readConfig().simplified(),
                 QByteArray("10 5 -0.8 0.8 5 200 3 -0.8 0.8 4 1 1 1 600 1.5 2 300 2 1"));
    }

    void loadLastSavedProblems_data()
    {
        // "<dir>", "<pipe>", "<device>": a folder, a named pipe, a link to a device in its place;
        // "<empty>": a file of zero bytes
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << "the file does not exist";
        QTest::newRow("a folder") << QByteArray("<dir>") << "it is a folder, not a file";
        QTest::newRow("a pipe") << QByteArray("<pipe>") << "it is not a regular file (a device, a pipe or a socket)";
        QTest::newRow("a device") << QByteArray("<device>")
                                  << "it is not a regular file (a device, a pipe or a socket)";
        // The file has bytes but no fields, which is reported differently from a file of zero
        // bytes.
        QTest::newRow("separators only") << QByteArray(" \r\n\t,, \r\n") << "no complete group of 19 fields";
        // Cutting at the last blank drops the nineteenth field and leaves the others whole.
        QTest::newRow("18 fields") << StartUpRecord.left(StartUpRecord.lastIndexOf(' '))
                                   << "no complete group of 19 fields";
        // One byte more than 1 MiB. It holds nothing but blanks, so a reader that went on to count
        // fields would report a missing group instead.
        QTest::newRow("too large") << QByteArray((1 << 20) + 1, ' ') << "too large";
        QTest::newRow("empty") << QByteArray("<empty>") << "the file is empty";
        QByteArray binary(5000, 0);
        // 7919 is odd, so any 256 bytes in a row hold each byte value once, the zero byte
        // included. The sequence starts 13, 252 and is the same in every run.
        for (int k = 0; k < binary.size(); ++k)
            binary[k] = char((k * 7919 + 13) % 256);
        QTest::newRow("binary") << binary << "it holds binary data, not text";
        QTest::newRow("cut off by a power failure") << QByteArray(2400, '\0') << "it holds binary data, not text";
    }

    void loadLastSavedProblems()
    {
        QFETCH(QByteArray, content);
        QFETCH(QString, reason);
        if (!UnixSpecialFiles && (content == "<pipe>" || content == "<device>"))
            QSKIP(NoUnixSpecialFiles);
        // Empty content stands for no file at all and creates nothing, so a file of zero bytes
        // needs a token of its own.
        if (content == "<dir>")
            QVERIFY(QDir(t->folder.path()).mkdir("config.txt"));
        else if (content == "<pipe>")
            QVERIFY(makePipe(configPath()));
        else if (content == "<device>")
            QVERIFY(QFile::link(EndlessDevice, configPath()));
        else if (content == "<empty>")
            writeConfig(QByteArray());
        else if (!content.isEmpty())
            writeConfig(content);
        // Opening a pipe would wait for a writer: the watch lets such a reader go.
        const PipeWatch watch(configPath(), std::chrono::seconds(3));
        live().x_abort = 3;
        QVERIFY(showDialog());
        click("program_data");
        // Taken after Program Defaults, so these are the start-up texts and not the 3 set above. A
        // failed load has to leave them alone.
        const QStringList texts = boxTexts();
        // No start-up or file value is 42, so a load that touched the graph settings before
        // failing would be noticed.
        program().graphs.x.width = 42;
        click("User_data");

        QCOMPARE(t->messageBox.shown.size(), size_t(1));
        QCOMPARE(t->messageBox.shown[0].title, QStringLiteral("Settings File"));
        const QString message = t->messageBox.shown[0].message;
        QVERIFY2(message.contains(QDir::toNativeSeparators(configPath())), qPrintable(message));
        QVERIFY2(message.contains(reason), qPrintable(message));
        QCOMPARE(boxTexts(), texts);
        QCOMPARE(program().graphs.x.width, 42.0);
        // The loader must find out what kind of file it has before opening it; a reader stuck on
        // the pipe would have been released by the watch.
        QVERIFY(!watch.releasedAReader());
        click("Command1"); // still Program Defaults: nothing written over what was there
        if (content.isEmpty())
            QVERIFY(!QFile::exists(configPath()));
    }

    void saveReportsAFileThatCannotBeWritten_data()
    {
        QTest::addColumn<bool>("pipe"); // a link to a named pipe; otherwise a folder
        QTest::addColumn<QString>("reason");
        QTest::newRow("a folder") << false << "it is a folder, not a file";
        QTest::newRow("a link to a pipe") << true << "it is not a regular file (a device, a pipe or a socket)";
    }

    void saveReportsAFileThatCannotBeWritten()
    {
        QFETCH(bool, pipe);
        QFETCH(QString, reason);
        // The pipe lies beside config.txt, which is a link to it, so the write has to judge the
        // target and not the link.
        const QString pipePath = t->folder.filePath("settings-pipe");
        if (pipe && !UnixSpecialFiles)
            QSKIP(NoUnixSpecialFiles);
        if (pipe)
            QVERIFY(makePipe(pipePath) && QFile::link(pipePath, configPath()));
        else
            QVERIFY(QDir(t->folder.path()).mkdir("config.txt"));
        QVERIFY(showDialog());
        type("x_abort", "4");
        enter("x_abort");
        click("Command1");
        // The live settings take the new value even though the file could not be written, and the
        // dialog still closes; the problem is only reported.
        QCOMPARE(live().x_abort, LiveValue("4"));
        QCOMPARE(t->messageBox.shown.size(), size_t(1));
        QCOMPARE(t->messageBox.shown[0].title, QStringLiteral("Settings File"));
        QCOMPARE(t->messageBox.shown[0].message, "Could not write the settings file "
                                                     + QDir::toNativeSeparators(configPath()) + ": " + reason + ".");
        QVERIFY(!setup->dialog.exists());
        if (pipe) {
            // The link and the pipe behind it are both still there: the failed Save put no regular
            // file in place of either.
            QCOMPARE(QFileInfo(configPath()).symLinkTarget(), pipePath);
            QVERIFY(QFileInfo(pipePath).exists() && !QFileInfo(pipePath).isFile());
        } else {
            QVERIFY(QFileInfo(configPath()).isDir());
        }
    }

    void installedProgramKeepsTheSettingsInTheUsersFolder()
    {
        // Installed, the settings folder is not the program's and does not exist before a Save.
        const QString settings = t->folder.filePath("home/.config/velmora");
        // Changed after init() has built the program, so the folder has to be looked up when the
        // file is used and not once at the start.
        t->services.folders.settings = settings;
        const QString path = programPath(settings, QStringLiteral("config.txt"));
        QVERIFY(showDialog());
        click("User_data");
        QCOMPARE(messages(), QStringList{"Settings File: Could not read the settings file "
                                         + QDir::toNativeSeparators(path) + ": the file does not exist."});
        type("x_abort", "4");
        enter("x_abort");
        click("Command1");
        // Save has created the missing folders along with the file.
        QVERIFY(QFileInfo(path).isFile());
        QVERIFY(!QFileInfo::exists(configPath())); // nothing beside the program

        QVERIFY(showDialog());
        type("x_abort", "7");
        enter("x_abort");
        click("User_data");
        // The 4 from the file replaces the 7 just typed, so loading and saving use the same
        // folder.
        QCOMPARE(box("x_abort")->text(), QStringLiteral("4"));
        QCOMPARE(t->messageBox.shown.size(), size_t(1));
    }

    void lockIsDecidedAtOpening_data()
    {
        QTest::addColumn<int>("samples");
        QTest::addColumn<bool>("locked");
        // The two rows sit on either side of the limit: two samples leave pixel scaling open,
        // three lock it.
        QTest::newRow("i = 2") << 2 << false;
        QTest::newRow("i = 3") << 3 << true;
    }

    void lockIsDecidedAtOpening()
    {
        QFETCH(int, samples);
        QFETCH(bool, locked);
        EngineProbe::setSampleCount(t->engine, samples);
        live().arcsecperpixel = 2;
        live().pixel_scale = 1;
        bool modal = false, labelShown = false, boxEnabled = false, checkShown = false, stillSame = false;
        QString label;
        // openSetupDialog() blocks until the dialog closes, so the checks are queued first and run
        // inside its event loop. They store results for comparison afterwards, because a failing
        // QVERIFY in here would leave just the lambda, with the dialog still open.
        QTimer::singleShot(0, this, [&] {
            modal = dialog()->isModal() && dialog()->isVisible();
            label = dialog()->findChild<QLabel *>("scale_available")->text();
            labelShown = dialog()->findChild<QLabel *>("scale_available")->isVisible();
            boxEnabled = box("arcsec_pix")->isEnabled();
            checkShown = checkBox("arcsec_enable")->isVisible();
            // Moves the count across the limit in either direction, 3 to 0 or 2 to 10. A lock
            // worked out again while the dialog is open would then change the state of the box.
            EngineProbe::setSampleCount(t->engine, locked ? 0 : 10); // the lock holds for the whole opening
            button("program_data")->click(); // still changes the pixel settings while locked
            stillSame = box("arcsec_pix")->isEnabled() == boxEnabled;
            dialog()->close();
        });
        openSetupDialog(*setup);
        QVERIFY(modal);
        QCOMPARE(labelShown, locked);
        QCOMPARE(label, locked ? QStringLiteral("Pixel Scaling unavailable after Start") : QString());
        QCOMPARE(boxEnabled, !locked);
        QCOMPARE(checkShown, !locked);
        QVERIFY(stillSame);
        // Program Defaults took the scale from 2 to 1 and the switch from 1 to 0, in the locked
        // case as well.
        QCOMPARE(live().arcsecperpixel.number(), 1.0);
        QCOMPARE(live().pixel_scale.number(), 0.0);
        QVERIFY(!setup->dialog.exists());
    }

    void lockIsLiftedAtTheNextOpening()
    {
        EngineProbe::setSampleCount(t->engine, 3);
        // Leaves through Cancel so that the same dialog stays loaded. The second opening then has
        // to work out the lock again and cannot rely on a new dialog.
        QTimer::singleShot(0, this, [&] { button("Cancel_data")->click(); });
        openSetupDialog(*setup);
        QVERIFY(setup->dialog.exists()); // hidden after Cancel
        EngineProbe::setSampleCount(t->engine, 0);
        // Both start with the opposite of what is expected, so the test fails if the queued steps
        // do not run.
        bool boxEnabled = false, labelShown = true;
        QTimer::singleShot(0, this, [&] {
            boxEnabled = box("arcsec_pix")->isEnabled();
            labelShown = dialog()->findChild<QLabel *>("scale_available")->isVisible();
            dialog()->close();
        });
        openSetupDialog(*setup);
        QVERIFY(boxEnabled);
        QVERIFY(!labelShown);
    }

    void scaleDialogLoadsTheSetupDialogHidden()
    {
        live().pixel_scale = 1;
        // Answering the question loads the dialog in order to read its check box, but does not
        // show it.
        QVERIFY(setupPixelScalingTicked(*setup));
        QVERIFY(setup->dialog.exists());
        QVERIFY(!dialog()->isVisible());

        // The later opening shows the values of that moment: no second load step.
        live().x_abort = 3;
        // Both changes come after the load. The opening below therefore still shows 0.5 in x_abort
        // and not 3.
        live().pixel_scale = 0;
        QString shown;
        QTimer::singleShot(0, this, [&] {
            shown = box("x_abort")->text();
            dialog()->close();
        });
        openSetupDialog(*setup);
        QCOMPARE(shown, QStringLiteral("0.5"));
        // The closed dialog would have said ticked. The one loaded by this call reads the live
        // value, which is 0 by now.
        QVERIFY(!setupPixelScalingTicked(*setup)); // loaded afresh after the close control
    }
};

// Supplies main() with a QApplication, which the widgets need. The .moc include after it is
// required because a class with Q_OBJECT is defined in this source file and not in a header.
QTEST_MAIN(SetupDialogTest)
#include "setup_dialog_test.moc"
