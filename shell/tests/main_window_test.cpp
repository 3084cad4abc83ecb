#include "app_over_fakes.h"
#include "fakes.h"
#include "file_contents.h"
#include "main_window.h"
#include "setup_dialog.h"
#include "full_folder.h"
#include "graph_window.h"
#include "guider_dialog.h"
#include "label_fit.h"
#include "live_page.h"
#include "live_page_notes.h"
#include "startup_prompt.h"
#include "modal_helper.h"
#include "recovery_prompt.h"
#include "save_prompt.h"
#include "scale_dialog.h"
#include "services_qt.h"
#include "status_label.h"
#include "test_fakes.h"
#include "tool_tips.h"
#include "tracking_data_file.h"
#include "twips.h"
#include "velmora_app.h"

#include <QAbstractSpinBox>
#include <QAccessible>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QMessageBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A whole run of the program over fakes, started past the start-up prompt.
struct Run : AppOverFakes {
    /// `installed`: the folders of an installed program, each apart from the program's.
    /// `tableRows`: a small table fills after a few measurements.
    explicit Run(bool installed = false, WatchSetup watch = {}, int tableRows = SampleTable::Rows)
    {
        // The folders are filled in before makeApp builds the program. Without this branch one
        // temporary folder serves as data folder, start of the save dialog and home of the
        // journals; with it these differ, so a test can tell which folder the program took for
        // which purpose.
        if (installed)
            services.folders = {folder.filePath("bin"), folder.filePath("share/velmora"),
                                folder.filePath("config/velmora"), folder.filePath("home"), true,
                                folder.filePath("data/velmora")};
        makeApp(watch, tableRows);
    }

    QString text(Box box) { return form().box(box)->text(); }

    /// One guider measurement, two seconds after the last, taken by one tick.
    void measure(double x, double y)
    {
        // The clock moves before the tick, so the measurement is stamped with the new time. A
        // recording started at 22:40:00 has its first measurement at 22:40:02 and its third at
        // 22:40:06; the alarm tests count on these times.
        clock.now += 2;
        link->add(x, y);
        form().tick();
    }

    QString path(const QString &name) const { return folder.filePath(name); }

    /// Files in the recordings folder whose names match `pattern`, by name.
    QStringList recordings(const QString &pattern) const
    {
        // Gives bare file names, so a caller has to join them to the folder before opening one.
        // The folder is read anew at each call, and the list is empty when nothing matches.
        return QDir(services.folders.recordings).entryList({pattern}, QDir::Files, QDir::Name);
    }
    // Empty once the recording is closed, so a test that wants to look at the journal afterwards
    // must take the path while the recording still runs.
    QString journal() const { return app->program().recordingFiles->journalPath(); }

    /// End Recording, pressing YES at the save prompt as long as it stays open; the presses.
    int endRecordingPressingYesUntilSaved()
    {
        // Trace with the answers {empty, "data.txt"}: the first press gets the empty name, the
        // prompt stays and the handler is set again; the second press saves, the prompt is gone
        // and nothing is set again. The result is 2.
        int presses = 0;
        // A std::function rather than a plain lambda, because the handler has to name itself to be
        // set again. It is captured by reference along with the counter, which holds since both
        // outlive endRecording().
        std::function<void(SavePrompt *)> pressYes = [&](SavePrompt *prompt) {
            ++presses;
            prompt->yesButton()->click();
            if (app->windows().savePrompt.exists())
                whenModal<SavePrompt>(pressYes);
        };
        // Set before endRecording(), which does not come back until the prompt has been dealt
        // with; a handler set after it would come too late.
        whenModal<SavePrompt>(pressYes);
        form().endRecording();
        return presses;
    }
};

/// A journal as a killed run leaves it: `lines` sample lines and half of the next one.
void leaveJournal(const QString &path, int lines)
{
    // The file is closed by its destructor at the end of the helper, which also writes out what is
    // still buffered. The program must therefore be started after this call, not during it.
    QFile file(path);
    // QVERIFY leaves by a bare return, so the helper has to return void. On a failure it ends this
    // helper alone: the calling test runs on, with the failure already recorded.
    QVERIFY(file.open(QIODevice::WriteOnly));
    for (int n = 1; n <= lines; ++n)
        file.write(QByteArray::fromStdString(trackingDataLine(0.125f * float(n), -0.5f, 1)));
    // The cut-off line lacks the digits of its second number and its line end. It must not count
    // as a sample: after three whole lines the program has to speak of 3 samples, and a saved copy
    // has to hold those three lines and no more.
    file.write(" .25 -");
}

// The lines that leaveJournal writes in full, and also those of measurements (0.125 * n, -0.5) for
// n from 1. Multiples of 0.125 in this range are exact in float and double alike, so both ways
// give the same bytes: for two lines, .125 and then .25.
QByteArray expectedLines(int lines)
{
    QByteArray text;
    for (int n = 1; n <= lines; ++n)
        text += QByteArray::fromStdString(trackingDataLine(0.125f * float(n), -0.5f, 1));
    return text;
}

/// What a screen reader finds in a window: the name and description of each part.
QStringList accessibleTexts(QAccessibleInterface *node)
{
    // Ends the recursion for a window without an accessible interface and for a child that has
    // none, so callers need not check. The result is flat, parent before children, and keeps empty
    // names and descriptions as empty entries.
    if (!node)
        return {};
    QStringList texts{node->text(QAccessible::Name), node->text(QAccessible::Description)};
    for (int k = 0; k < node->childCount(); ++k)
        texts << accessibleTexts(node->child(k));
    return texts;
}

/// The labels of a window whose text a screen reader does not get: neither their accessible
/// name nor their description holds it (a status line's whole text, not what fits).
QStringList unreadLabels(QWidget *window)
{
    // A shortened status line is compared by its full text: if it shows the first words and an
    // ellipsis, a reader must still get the rest. Hidden and empty labels are passed over, since
    // they tell a sighted user nothing either.
    QStringList unread;
    for (QLabel *label : window->findChildren<QLabel *>()) {
        const auto *status = dynamic_cast<StatusLabel *>(label);
        const QString text = status ? status->fullText() : label->text();
        if (!label->isVisibleTo(window) || text.isEmpty())
            continue;
        // Name and description are both searched because the program uses both: the guider's
        // status line carries its text in the description, the live page line in the name. A label
        // without an interface counts as unread.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(label);
        if (!accessible || (!accessible->text(QAccessible::Name).contains(text)
                            && !accessible->text(QAccessible::Description).contains(text)))
            unread << QStringLiteral("%1: \"%2\" read as \"%3\"")
                          .arg(window->windowTitle(), text, accessible ? accessible->text(QAccessible::Name) : "");
    }
    return unread;
}

/// The input controls of a window (buttons, boxes, check boxes) that a screen reader would
/// announce without a name.
QStringList unnamedControls(QWidget *window)
{
    // Works by widget class, so frames, labels and other containers are passed over. Push buttons
    // and check boxes both come in as QAbstractButton. Each entry names the window, the class and
    // the object name, enough to find the control from a failure message.
    QStringList unnamed;
    for (QWidget *w : window->findChildren<QWidget *>()) {
        if (!qobject_cast<QAbstractButton *>(w) && !qobject_cast<QLineEdit *>(w)
            && !qobject_cast<QAbstractSpinBox *>(w) && !qobject_cast<QComboBox *>(w))
            continue;
        // A spin box's own editor is read as the spin box.
        if (!w->isVisibleTo(window) || qobject_cast<QAbstractSpinBox *>(w->parentWidget()))
            continue;
        // Asks for more than a name that can be read: accessibleName itself must be set. Qt falls
        // back on a button's caption when the property is empty, so the first two conditions alone
        // would let a button through that was not named on purpose.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(w);
        if (!accessible || accessible->text(QAccessible::Name).trimmed().isEmpty() || w->accessibleName().isEmpty())
            unnamed << QStringLiteral("%1: %2 %3").arg(window->windowTitle(), w->metaObject()->className(), w->objectName());
    }
    return unnamed;
}

} // namespace

// Qt Test runs the private slots in the order they stand; a slot ending in _data supplies the rows
// for the test of the same name. The class has no fields: a test that needs the program makes its
// own Run, so no test depends on what an earlier one left behind.
class MainWindowTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); } // the fonts the program shows
    // Runs after each test function and each data row, when the test's local Run is already
    // destroyed. A window still there at that point was left behind by that test, and the
    // comparison fails it rather than the next one.
    void cleanup() { QCOMPARE(leftoverWindows(), QStringList()); }

    void promptComesFirstThenTheIdleMainWindow()
    {
        // The handler copies what it sees into locals and the checks follow after start(): a
        // failing QCOMPARE inside the lambda would leave the lambda alone, with the prompt still
        // open. The flag begins as true, so the test also fails if the handler did not run.
        Run run;
        QString promptTitle, promptText;
        bool mainShownDuringPrompt = true;
        whenModal<StartupPrompt>([&](StartupPrompt *verify) {
            promptTitle = verify->windowTitle();
            promptText = verify->label()->text();
            // The prompt comes before the main window, so mainWindow() may still be null here and
            // is tested before it is asked whether it is visible.
            mainShownDuringPrompt = run.app->mainWindow() && run.app->mainWindow()->isVisible();
            verify->continueButton()->click();
        });
        QVERIFY(run.app->start());
        QCOMPARE(promptTitle, QString("Run MaxIm"));
        QCOMPARE(promptText, QString("Make sure that MaxIm is already running before clicking CONTINUE"));
        QVERIFY(!mainShownDuringPrompt);

        MainWindow &form = run.form();
        QVERIFY(form.isVisible());
        QCOMPARE(form.windowTitle(), QString("Velmora - Version 1.05"));
        QVERIFY(form.startButton()->isEnabled());
        QVERIFY(!form.endButton()->isEnabled());
        QVERIFY(!form.recording());
        QCOMPARE(form.timer().interval(), 200);
        const QList<QLineEdit *> boxes = form.findChildren<QLineEdit *>();
        // The readouts, and Total rms below the rms column.
        QCOMPARE(boxes.size(), qsizetype(BoxCount) + 1);
        QVERIFY(boxes.contains(form.totalRmsBox()));
        for (QLineEdit *box : boxes)
            QVERIFY2(box->text().isEmpty(), qPrintable(box->accessibleName()));
        // Starting opens the link once and asks nothing more of it. A poll or a temperature
        // reading before the first tick would add an entry to this list.
        QCOMPARE(run.link->calls, (std::vector<ScriptedLink::Call>{ScriptedLink::Call::Open}));
    }

    void promptLayoutFollowsTheScreen()
    {
        // The offscreen screen is 800 by 800: the prompt is 45 % of it wide and 25 % high,
        // centred; the label 80 % and the button 50 % of the prompt's width, centred.
        QCOMPARE(QGuiApplication::primaryScreen()->geometry(), QRect(0, 0, 800, 800));
        // The numbers for an 800 by 800 screen: 800 * 0.45 = 360 and 800 * 0.25 = 200 for the
        // size, (800 - 360) / 2 = 220 and (800 - 200) / 2 = 300 for the corner. Inside, 360 * 0.8
        // = 288 leaves 36 on either side of the label, and 360 * 0.5 = 180 leaves 90 beside the
        // button.
        StartupPrompt prompt;
        QCOMPARE(prompt.outerSize(), QSize(360, 200));
        QCOMPARE(prompt.pos(), QPoint(220, 300));
        QCOMPARE(prompt.label()->width(), 288);
        QCOMPARE(prompt.label()->x(), 36);
        QCOMPARE(prompt.continueButton()->width(), 180);
        QCOMPARE(prompt.continueButton()->x(), 90);
        QCOMPARE(prompt.continueButton()->y(), 117); // 200 / 1.7, cut to a whole pixel
    }

    // Start is a loop of prompt, attempt to open the link, message, prompt again. The handler
    // answers the first prompt while Open still fails and the second after the failure was taken
    // away, so two prompts and one message are expected.
    void linkFailureShowsWhyAndPromptsAgain()
    {
        Run run;
        run.link->failing[ScriptedLink::Call::Open] = "connection refused";
        int prompts = 0;
        std::function<void(StartupPrompt *)> answer = [&](StartupPrompt *prompt) {
            ++prompts;
            // Cleared before the click, because the click leads to the next attempt to open the
            // link. Cleared after it, the second attempt would fail too and a third prompt would
            // wait with no handler set.
            if (prompts == 2)
                run.link->failing.clear(); // the user started the guider
            prompt->continueButton()->click();
            if (prompts < 2)
                whenModal<StartupPrompt>(answer);
        };
        whenModal<StartupPrompt>(answer);
        QVERIFY(run.app->start());
        QCOMPARE(prompts, 2);
        QCOMPARE(run.messageBox.shown.size(), size_t(1));
        QVERIFY(run.messageBox.shown[0].message.contains("scripted guider"));
        QVERIFY(run.messageBox.shown[0].message.contains("connection refused"));
        // The words name the buttons there are: OK on the message, Continue on the prompt.
        QVERIFY(run.messageBox.shown[0].message.endsWith(
            "Press OK, then Continue on the prompt to try again, or close the prompt to quit."));
        QCOMPARE(run.messageBox.shown[0].title, QString("Guider Not Reachable"));
        QVERIFY(run.form().isVisible());
    }

    void theRealMessageBoxHasOnlyAnOkButton()
    {
        QStringList buttons;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            // The ampersand marks a keyboard shortcut in a caption, and whether it is there can
            // depend on the platform's style. Removing it lets "&OK" and "OK" compare equal.
            for (QAbstractButton *b : box->buttons())
                buttons << b->text().remove('&');
            box->accept();
        });
        QtMessageBox().show(nullptr, "text", "Guider Not Reachable");
        QCOMPARE(buttons, QStringList{"OK"});
    }

    void aMessageBoxShowsMarkupAsText()
    {
        // Starts at the wrong value on purpose, so a handler that did not run cannot pass.
        // QMessageBox by itself guesses the format from the text, and would draw the word night in
        // bold and drop the tags.
        Qt::TextFormat format = Qt::RichText;
        whenModal<QMessageBox>([&](QMessageBox *box) {
            format = box->textFormat();
            box->accept();
        });
        QtMessageBox().show(nullptr, "Cannot read <b>night</b>.txt", "Guider Not Reachable");
        QCOMPARE(format, Qt::PlainText);
    }

    // The second handler is set inside the first, after CONTINUE was pressed, so it meets the
    // prompt that follows the failure. Closing that prompt makes start() return false, and the
    // main window must not have been made.
    void closingThePromptAfterAFailureQuits()
    {
        Run run;
        run.link->failing[ScriptedLink::Call::Open] = "connection refused";
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            prompt->continueButton()->click();
            whenModal<StartupPrompt>([](StartupPrompt *again) { again->close(); });
        });
        QVERIFY(!run.app->start());
        QVERIFY(!run.app->mainWindow());
    }

    void readoutsAndStatusTextsFollowTheMeasurements()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        QVERIFY(run.form().recording());
        QVERIFY(!run.form().startButton()->isEnabled());
        QVERIFY(run.form().endButton()->isEnabled());

        run.form().tick(); // no measurement yet: only the temperature
        QCOMPARE(run.text(Box::Temperature), QString("12.3"));
        QCOMPARE(run.text(Box::XError), QString());

        // With x at 0.3 and then -0.4, the rms is the root of (0.09 + 0.16) / 2 = 0.125, shown as
        // .3536; peak to peak is 0.3 + 0.4 = .7 and the step is -0.4 - 0.3 = -.7. For y, 0.5 +
        // 0.25 gives .75. Numbers below one are shown without the leading zero.
        run.measure(0.3, -0.25);
        run.measure(-0.4, 0.5);
        QCOMPARE(run.text(Box::XError), QString("-.4"));
        QCOMPARE(run.text(Box::YError), QString(".5"));
        QCOMPARE(run.text(Box::XRms), QString(".3536"));
        QCOMPARE(run.text(Box::XPeakToPeak), QString(".7"));
        QCOMPARE(run.text(Box::XStepMinus), QString("-.7"));
        QCOMPARE(run.text(Box::YPeakToPeak), QString(".75"));
        QCOMPARE(run.text(Box::RmsAlert), QString("Alert Off"));
        QCOMPARE(run.form().box(Box::RmsAlert)->palette().color(QPalette::Text), QColor(0, 0, 128));

        // Text typed into a readout is overwritten by the next update, even where the engine's
        // text stays the same.
        for (const Box box : {Box::XError, Box::XPeakPlus}) {
            // Two boxes for two cases. At the measurement that follows, the x error changes from
            // -.4 to .1, while the positive peak stays at .3 because 0.1 is below it. A box that
            // compared the new number with the last number alone would leave the typed characters
            // standing in the second case.
            QLineEdit *readout = run.form().box(box);
            const QString before = readout->text();
            QTest::keyClicks(readout, "9z");
            QCOMPARE(run.text(box), before + "9z");
            run.form().exitButton()->setFocus(); // typing ends when the box loses the focus
            QCOMPARE(run.text(box), before + "9z");
        }
        run.measure(0.1, 0.1);
        QCOMPARE(run.text(Box::XError), QString(".1"));
        QCOMPARE(run.text(Box::XPeakPlus), QString(".3"));

        // A box whose number stays is not set again: what a person selected to copy stays
        // selected, and the text stays unmodified.
        QLineEdit *peak = run.form().box(Box::XPeakPlus);
        peak->selectAll();
        // 0.2 is below the peak of 0.3, so the number stays. Setting the same text again would
        // look right but would drop the selection, which is what the next two checks catch.
        run.measure(0.2, 0.1);
        QCOMPARE(peak->text(), QString(".3"));
        QCOMPARE(peak->selectedText(), QString(".3"));
        QVERIFY(!peak->isModified());
    }

    void alertSoundsComeFromTheDataFolder_data()
    {
        // One row for each layout of folders. In the first the sounds lie in the program's own
        // folder, in the second in a data folder apart from it.
        QTest::addColumn<bool>("installed");
        QTest::newRow("build folder") << false;
        QTest::newRow("installed") << true;
    }

    void alertSoundsComeFromTheDataFolder()
    {
        QFETCH(bool, installed);
        Run run(installed);
        const QString data = installed ? run.path("share/velmora") : run.folder.path();
        QVERIFY(run.start());
        // With the alerts enabled and both the delay and the deviation count at zero, a single
        // measurement of 1, 1 is enough to raise both alerts. The settings are changed before the
        // recording starts.
        run.app->engine().editSettings().abort_enable_mode = 1;
        run.app->engine().editSettings().abort_delay = 0;
        run.app->engine().editSettings().dev_count = 0;
        run.form().startRecording();
        run.measure(1, 1);
        QCOMPARE(run.text(Box::RmsAlert), QString("rms Y Error"));
        QCOMPARE(run.text(Box::StepAlert), QString("Deviation Alert"));
        // Compares the whole list, so it checks the full paths, the order of the two sounds, and
        // that neither was played twice.
        QCOMPARE(run.sound.played, (QStringList{programPath(data, "ae35.wav"), programPath(data, "sorry.wav")}));
    }

    void yesSavesEverySampleOfTheRecording()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.125, -0.5);
        run.measure(0.0625, 0);
        // The answer has no extension, yet the file is looked for as night1.txt: the program adds
        // the .txt. The answers are used up in order, one for each time the save dialog is asked.
        run.saveDialog.answers = {run.path("night1")};
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->yesButton()->click(); });
        run.form().endRecording();

        // Shows the line format to the byte: a space stands where a minus sign would, the leading
        // zero is dropped, and a line ends with carriage return and line feed. 0.0625 has four
        // decimals and is written with three, as .062.
        QCOMPARE(fileContents(run.path("night1.txt")), QByteArray(" .125 -.5  1 \r\n .062  0  1 \r\n"));
        const SaveDialogRequest &asked = run.saveDialog.requests.at(0);
        QCOMPARE(asked.title, QString("Save Tracking Data"));
        QCOMPARE(asked.defaultName, QString("tempfile.txt"));
        QCOMPARE(asked.filter, QString("*.txt"));
        QCOMPARE(asked.initialFolder, run.folder.path());
        // A finished save leaves the engine empty and the buttons ready for the next recording.
        // Samples kept here would be counted again in the next one.
        QCOMPARE(run.app->engine().sampleCount(), 0);
        QVERIFY(!run.form().recording());
        QVERIFY(run.form().startButton()->isEnabled());
        QVERIFY(!run.app->windows().savePrompt.exists());
    }

    void installedSaveDialogStartsInTheHomeFolder()
    {
        // The folder of an installed program is not writable: saving starts at home.
        Run run(true);
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.125, -0.5);
        // The answer lies outside the home folder on purpose: the home folder is where the dialog
        // begins, and the file goes where the user says.
        run.saveDialog.answers = {run.path("night2")};
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->yesButton()->click(); });
        run.form().endRecording();
        QCOMPARE(run.saveDialog.requests.at(0).initialFolder, run.path("home"));
        QCOMPARE(fileContents(run.path("night2.txt")), QByteArray(" .125 -.5  1 \r\n"));
    }

    void yesReplacesAnExistingFileAndEmptyNameKeepsThePromptOpen()
    {
        Run run;
        QVERIFY(run.start());
        QFile old(run.path("data.txt"));
        QVERIFY(old.open(QIODevice::WriteOnly));
        // Longer than what replaces it, so a file written over but not cut short would show the
        // old tail in the comparison below.
        old.write("old contents that are longer than the new ones\r\n");
        old.close();

        run.form().startRecording();
        // The empty name stands for a save dialog that was dismissed. It must neither write a file
        // nor end the recording, so the prompt has to ask again and use the second name.
        run.saveDialog.answers = {QString(), run.path("data.txt")};
        const int yesPresses = run.endRecordingPressingYesUntilSaved();
        QCOMPARE(yesPresses, 2); // the dismissed dialog left the prompt open
        QCOMPARE(fileContents(run.path("data.txt")), QByteArray()); // no samples: an empty file
    }

    void aFailedSaveSaysWhyAndOffersAnotherName()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.5, 0.5);
        // The folder of the first name does not exist, so that save fails with a message naming
        // the path. The sample must survive the failure, since the second name is given the same
        // line.
        run.saveDialog.answers = {run.path("no/such/folder/x.txt"), run.path("good.txt")};
        run.endRecordingPressingYesUntilSaved();
        QCOMPARE(run.messageBox.shown.size(), size_t(1));
        QVERIFY(run.messageBox.shown[0].message.contains("no/such/folder/x.txt"));
        QCOMPARE(fileContents(run.path("good.txt")), QByteArray(" .5  .5  1 \r\n"));
    }

    void aFullDiskKeepsThePromptOpenAndThePreviousFile()
    {
        FullFolder full({{"night1.txt", "an earlier night\r\n"}});
        VELMORA_REQUIRE_FULL_FOLDER(full);
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.5, 0.5);
        // The first target already holds a file in a folder without room. Two things have to come
        // through the failed save: the old file's contents, which rules out emptying it before the
        // new data is written, and the samples, which then go to the second name.
        run.saveDialog.answers = {full.path("night1.txt"), run.path("elsewhere.txt")};
        const int yesPresses = run.endRecordingPressingYesUntilSaved();
        QCOMPARE(yesPresses, 2); // the failed save left the prompt open
        QCOMPARE(run.messageBox.shown.size(), size_t(1));
        QVERIFY(run.messageBox.shown[0].message.contains(full.path("night1.txt")));
        QCOMPARE(fileContents(full.path("night1.txt")), QByteArray("an earlier night\r\n"));
        QCOMPARE(fileContents(run.path("elsewhere.txt")), QByteArray(" .5  .5  1 \r\n"));
    }

    void noDiscardsAndAsksForAFreshStart()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.5, 0.5);
        // begin_track is false once a measurement was taken, and NO has to set it again. Checking
        // it before the prompt shows that the later true comes from the answer and was not there
        // already.
        QCOMPARE(run.app->engine().recording().begin_track, false);
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        run.form().endRecording();
        QCOMPARE(run.app->engine().recording().begin_track, true);
        QVERIFY(run.saveDialog.requests.empty());
        // No file of any name may be left, which covers both a saved recording and the journal.
        QCOMPARE(QDir(run.folder.path()).entryList(QDir::Files), QStringList());
    }

    void escapeClosesNeitherPrompt()
    {
        Run run;
        bool promptStayed = false;
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            // QDialog rejects itself on Escape unless told otherwise, so each prompt has to hold
            // the key back. Visibility is read after the key and before the button, since the
            // button closes the prompt in either case.
            QTest::keyClick(prompt, Qt::Key_Escape);
            promptStayed = prompt->isVisible();
            prompt->continueButton()->click();
        });
        QVERIFY(run.app->start());
        QVERIFY(promptStayed);

        run.form().startRecording();
        run.measure(0.5, 0.5);
        bool saveStayed = false;
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            QTest::keyClick(prompt, Qt::Key_Escape); // a stray key must not discard the samples
            saveStayed = prompt->isVisible();
            prompt->noButton()->click();
        });
        run.form().endRecording();
        QVERIFY(saveStayed);
    }

    // exitProgram() goes through the same save prompt as End Recording when there are samples. The
    // prompt is answered within the call, so the file is complete and the main window gone by the
    // time it returns.
    void exitDuringARecordingOffersTheSamplesFirst()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.25, 0.25);
        run.saveDialog.answers = {run.path("last.txt")};
        bool prompted = false;
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            prompted = true;
            prompt->yesButton()->click();
        });
        run.form().exitProgram();
        QVERIFY(prompted);
        QCOMPARE(fileContents(run.path("last.txt")), QByteArray(" .25  .25  1 \r\n"));
        QVERIFY(!run.app->windows().mainWindow.exists());
    }

    void exitWithoutSamplesAndClosingTheFrameEndTheProgram()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.form().close(); // through the frame: same as Exit
        // Waited for rather than checked at once, with events running meanwhile, because a window
        // closed through its frame may be taken down only after close() has returned. No handler
        // is set for a save prompt, as a recording without samples has nothing to offer.
        QTRY_VERIFY(!run.app->windows().mainWindow.exists());
        QVERIFY(run.saveDialog.requests.empty());
    }

    void aFullTableIsSavedBesideTheJournalAndTheRecordingGoesOn()
    {
        Run run(false, {}, 5);
        QVERIFY(run.start());
        run.form().startRecording();
        for (int n = 1; n <= 12; ++n) {
            run.measure(0.125 * n, -0.5);
            QVERIFY(!QApplication::activeModalWidget());
            QVERIFY(run.form().recording());
            // (n - 1) % 5 + 1 is the sample's place in a table of five. At the fifth place the
            // table has been saved and emptied within the same tick, so 0 is expected: n = 4 gives
            // 4, n = 5 gives 0, n = 6 gives 1 and n = 12 gives 2.
            QCOMPARE(run.app->engine().sampleCount(), (n - 1) % 5 + 1 == 5 ? 0 : (n - 1) % 5 + 1);
        }
        QTest::qWait(20); // nothing was left to pop up later either
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(run.messageBox.shown.empty());
        QVERIFY(run.saveDialog.requests.empty());
        QVERIFY(run.app->windows().graphs.xGraph.exists()); // the graphs were opened afresh and go on
        QCOMPARE(run.text(Box::XError), QString("1.5"));

        // Two full tables, each in a file of its own (the same second: the second name is new).
        const QStringList saved = run.recordings("tracking-*.txt");
        QCOMPARE(saved.size(), 2);
        // Twelve measurements split into 1 to 5, 6 to 10, and the two left in the running
        // recording. The expected text is built with the same formula as the measurements, one
        // byte array for each full table.
        QByteArray first, second;
        for (int n = 1; n <= 10; ++n)
            (n <= 5 ? first : second) += QByteArray::fromStdString(trackingDataLine(0.125f * float(n), -0.5f, 1));
        // Named by the start second: "-2" marks the later one when both started in the same second.
        const QString later = saved[0].contains("-2.txt") ? saved[0] : saved[1];
        // The list is sorted by name, and a hyphen sorts before a dot, so of two files begun in
        // the same second the one with "-2.txt" comes first although it is the later one. With
        // different seconds the names are in order of time already.
        const QString earlier = later == saved[0] ? saved[1] : saved[0];
        QCOMPARE(fileContents(run.folder.filePath(earlier)), first);
        QCOMPARE(fileContents(run.folder.filePath(later)), second);
        QVERIFY(run.form().statusLineText().contains(run.folder.filePath(later)));
        QCOMPARE(run.recordings("journal-*.txt").size(), 1); // only the running recording's

        // End Recording offers the current recording's samples as ever; the line names the night's files.
        run.saveDialog.answers = {run.path("night3")};
        // The status line is read while the prompt is open, because that is when the user decides
        // and needs to see which files the night has already given. It is kept in a local for the
        // checks after the call.
        QString statusDuringPrompt;
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            statusDuringPrompt = run.form().statusLineText();
            prompt->yesButton()->click();
        });
        run.form().endRecording();
        // What is left after two tables of five: n = 11 gives 1.375 and n = 12 gives 1.5. Samples
        // already saved with a full table must not turn up here a second time.
        QCOMPARE(fileContents(run.path("night3.txt")), QByteArray(" 1.375 -.5  1 \r\n 1.5 -.5  1 \r\n"));
        QVERIFY(statusDuringPrompt.contains(saved[0]));
        QVERIFY(statusDuringPrompt.contains(saved[1]));
        QVERIFY(run.recordings("journal-*.txt").isEmpty());
    }

    void aWholeNightOf40000SamplesLeavesThreeCompleteFiles()
    {
        // The table's real size: two full tables saved by themselves, the rest by End Recording.
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        for (int n = 1; n <= 40000; ++n) {
            // One second for each sample instead of the two that measure() takes. The x values run
            // through 0 to 0.999 again and again.
            run.clock.now += 1;
            run.link->add(0.001 * (n % 1000), -0.5);
            run.form().tick();
        }
        QTest::qWait(20);
        QVERIFY(!QApplication::activeModalWidget());
        QVERIFY(run.messageBox.shown.empty());
        // 40000 less two full tables of 15000 leaves 10000 in the engine for End Recording.
        QCOMPARE(run.app->engine().sampleCount(), 10000);
        run.saveDialog.answers = {run.path("dawn")};
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->yesButton()->click(); });
        run.form().endRecording();

        QStringList files = run.recordings("tracking-*.txt");
        QCOMPARE(files.size(), 2);
        files << "dawn.txt";
        int expected[] = {15000, 15000, 10000};
        if (files[0].contains("-2.txt")) // both began in the same second: "-2" is the later one
            files.swapItemsAt(0, 1);
        int first = 1;
        for (int k = 0; k < 3; ++k) {
            // Splitting at the line feed leaves an empty piece after the last line end, hence the
            // one taken off the count. The pieces keep their carriage return, and chopped(1) takes
            // just the line feed off the expected line to match.
            const QList<QByteArray> lines = fileContents(run.folder.filePath(files[k])).split('\n');
            QCOMPARE(lines.size() - 1, expected[k]);
            QCOMPARE(lines.front(), QByteArray::fromStdString(trackingDataLine(0.001f * float(first % 1000), -0.5f, 1)).chopped(1));
            first += expected[k];
        }
        QVERIFY(run.recordings("journal-*").isEmpty());
    }

    void theJournalHoldsEverySampleWhenTheTickReturns()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        // The path is taken now because the program forgets it when the recording closes, and the
        // last check needs it to see that the file is gone.
        const QString journal = run.journal();
        QCOMPARE(QFileInfo(journal).path(), run.folder.path());
        QCOMPARE(fileContents(journal), QByteArray());
        for (int n = 1; n <= 40; ++n) {
            run.measure(0.125 * n, -0.5);
            if (n % 7 == 0)
                run.form().tick(); // a tick without a measurement
            // Reads the file from disk after each measurement, while the program still has it
            // open. A sample kept in a write buffer until later would be missing here, and would
            // be lost if the program were killed. The extra ticks at 7, 14, 21 and so on must add
            // no line.
            QCOMPARE(fileContents(journal), expectedLines(n));
        }
        // NO discards the samples deliberately: the journal goes with them.
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        run.form().endRecording();
        QVERIFY(!QFileInfo::exists(journal));
    }

    // Closing the prompt is neither YES nor NO. The samples may still be wanted, so the journal
    // stays on disk with its one line even though the recording has ended and the program no
    // longer writes to it.
    void aPromptClosedWithoutAnAnswerKeepsTheJournal()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        run.measure(0.125, -0.5);
        const QString journal = run.journal();
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->close(); });
        run.form().endRecording();
        QCOMPARE(fileContents(journal), expectedLines(1));
        QVERIFY(run.journal().isEmpty()); // closed: no longer written
    }

    void aJournalLeftByAKilledRunIsOfferedAtTheNextStart_data()
    {
        // The answer is the caption of the button to press, except "close", which matches no
        // caption and stands for the window's close box. The second column says whether the
        // journal must still be there after the start.
        QTest::addColumn<QString>("answer");
        QTest::addColumn<bool>("kept");
        QTest::newRow("save") << "Save" << false;
        QTest::newRow("not now") << "Not Now" << true;
        QTest::newRow("close box") << "close" << true;
        QTest::newRow("discard") << "Discard" << false;
    }

    void aJournalLeftByAKilledRunIsOfferedAtTheNextStart()
    {
        QFETCH(QString, answer);
        QFETCH(bool, kept);
        Run run;
        // The name carries the time the recording began, and the question is built from it:
        // 2025-01-15-221405 becomes "2025-01-15, 22:14", with the seconds left out.
        const QString journal = run.path("journal-2025-01-15-221405.txt");
        leaveJournal(journal, 3);

        QStringList order;
        QString question;
        bool mainShown = true;
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            order << prompt->windowTitle();
            prompt->continueButton()->click();
            // Set inside the first handler, because the recovery prompt comes after the start-up
            // prompt and before the main window is shown. Both handlers add to one list, and this
            // gives the order that is checked below.
            whenModal<RecoveryPrompt>([&](RecoveryPrompt *recovery) {
                order << recovery->windowTitle();
                question = recovery->question()->text();
                mainShown = run.form().isVisible();
                if (answer == "close")
                    recovery->close();
                for (QPushButton *button : {recovery->saveButton(), recovery->notNowButton(), recovery->discardButton()})
                    if (button->text() == answer)
                        button->click();
            });
        });
        run.saveDialog.answers = {run.path("recovered")};
        QVERIFY(run.app->start());
        QCOMPARE(order, (QStringList{"Run MaxIm", "Unsaved Recording"}));
        QCOMPARE(question, QString("A recording of 3 samples from 2025-01-15, 22:14 was not saved. Save it now?"));
        QVERIFY(!mainShown);
        QVERIFY(run.form().isVisible());
        QCOMPARE(QFileInfo::exists(journal), kept);
        // No lock file may stay beside the journal, whichever answer was given.
        QVERIFY(!QFileInfo::exists(journal + ".lock"));
        if (answer == "Save") {
            QCOMPARE(run.saveDialog.requests.at(0).title, QString("Save Tracking Data"));
            QCOMPARE(run.saveDialog.requests.at(0).defaultName, QString("tempfile.txt"));
            QCOMPARE(fileContents(run.path("recovered.txt")), expectedLines(3));
        } else {
            QVERIFY(run.saveDialog.requests.empty());
        }
        if (kept)
            QCOMPARE(fileContents(journal), expectedLines(3) + " .25 -"); // untouched for the next start
    }

    void theRecoveryOfferIsReadAloudWhole()
    {
        Run run;
        leaveJournal(run.path("journal-2026-12-15-201500.txt"), 28);
        QStringList read, unread;
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            prompt->continueButton()->click();
            whenModal<RecoveryPrompt>([&](RecoveryPrompt *recovery) {
                // Collected while the prompt is open, since its accessible interfaces go when the
                // window does. The later check looks for a list entry equal to the whole sentence,
                // so a question split over several labels would not pass.
                read = accessibleTexts(QAccessible::queryAccessibleInterface(recovery));
                unread = unreadLabels(recovery);
                recovery->notNowButton()->click();
            });
        });
        QVERIFY(run.app->start());
        const QString sentence = "A recording of 28 samples from 2026-12-15, 20:15 was not saved. Save it now?";
        QVERIFY2(read.contains(sentence), qPrintable(read.join(" | ")));
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join("; ")));
    }

    void aDismissedSaveDialogAsksAgainAndAnEmptyJournalIsNotOffered()
    {
        Run run;
        const QString empty = run.path("journal-2025-01-14-210000.txt");
        // The temporary QFile creates the file and closes it again at the end of the statement,
        // which leaves a journal of zero bytes.
        QVERIFY(QFile(empty).open(QIODevice::WriteOnly));
        const QString journal = run.path("journal-2025-01-15-221405.txt");
        leaveJournal(journal, 2);
        int offers = 0;
        // The handler sets itself again as long as the offer is still on screen. The first answer
        // is an empty name, so the offer stays; the second saves. Two offers in all also shows
        // that the empty journal raised none of its own.
        std::function<void(RecoveryPrompt *)> save = [&](RecoveryPrompt *offer) {
            ++offers;
            offer->saveButton()->click();
            if (offer->isVisible())
                whenModal<RecoveryPrompt>(save);
        };
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            prompt->continueButton()->click();
            whenModal<RecoveryPrompt>(save);
        });
        run.saveDialog.answers = {QString(), run.path("second try")};
        QVERIFY(run.app->start());
        QCOMPARE(offers, 2);
        QCOMPARE(fileContents(run.path("second try.txt")), expectedLines(2));
        QVERIFY(run.recordings("journal-*").isEmpty());
    }

    void aJournalWithNoSampleIsSetAsideAndNamedNeverDeleted()
    {
        // Noise, random bytes, or the zeros a power cut leaves: never deleted without asking.
        Run run;
        const QList<std::pair<QString, QByteArray>> unreadable{
            {"journal-2025-01-13-200000.txt", "noise\r\nmore noise\r\n"},
            {"journal-2025-01-14-210000.txt", QByteArray(2400, '\0')},
        };
        // The files are written and closed before the program starts, since it is during the start
        // that journals are looked for. The bytes are kept in the list to be compared with the
        // renamed files at the end.
        for (const auto &[name, bytes] : unreadable) {
            QFile file(run.path(name));
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write(bytes);
        }
        QVERIFY(QFile(run.path("journal-2025-01-15-221405.txt")).open(QIODevice::WriteOnly)); // empty
        // Nothing is offered: the start goes on past the start-up prompt.
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) { prompt->continueButton()->click(); });
        QVERIFY(run.app->start());
        QStringList said;
        for (const auto &m : run.messageBox.shown)
            said << m.title + ": " + m.message;
        // Messages show paths in the platform's own manner, with backslashes on Windows, while Qt
        // works with forward slashes. The expected text is converted so that it holds on either.
        const auto native = [&](const QString &name) { return QDir::toNativeSeparators(run.path(name)); };
        QCOMPARE(said, (QStringList{
                           "Unreadable Journal: The journal " + native("journal-2025-01-13-200000.txt")
                               + " of a recording from 2025-01-13, 20:00 cannot be offered for saving: it holds no "
                                 "line that reads as a sample. It was not deleted: it is kept as "
                               + native("unreadable-journal-2025-01-13-200000.txt") + ".",
                           "Unreadable Journal: The journal " + native("journal-2025-01-14-210000.txt")
                               + " of a recording from 2025-01-14, 21:00 cannot be offered for saving: it holds no "
                                 "line that reads as a sample. It was not deleted: it is kept as "
                               + native("unreadable-journal-2025-01-14-210000.txt") + ".",
                       }));
        for (const auto &[name, bytes] : unreadable)
            QCOMPARE(fileContents(run.path("unreadable-" + name)), bytes);
        // The pattern has to match a name from its start, so the files now called
        // "unreadable-journal-..." no longer count. They will not be taken for a journal to offer
        // by that name at the next start.
        QCOMPARE(run.recordings("journal-*"), QStringList{}); // the empty one held nothing to keep
    }

    void linkProblemsShowInTheStatusLine()
    {
        Run run;
        QVERIFY(run.start());
        run.form().startRecording();
        // The failure is for the poll alone. The tick must show its text and still go on to the
        // temperature, and the first tick after the failure must bring the ordinary text back by
        // itself.
        run.link->failing[ScriptedLink::Call::Poll] = "guider gone";
        run.form().tick();
        QCOMPARE(run.form().linkStatusText(), QString("guider gone"));
        QCOMPARE(run.text(Box::Temperature), QString("12.3"));
        run.link->failing.clear();
        run.form().tick();
        QCOMPARE(run.form().linkStatusText(), QString("Guider: scripted guider"));
    }

    void theStatusLineRaisesTheAlarmAndSaysWhenMeasurementsAreBack()
    {
        // Declared before the Run, which gets a pointer to it, so it is destroyed after the
        // program that may still call it. The page comes after the Run for the same reason the
        // other way round: it refers to the program and must go first.
        FakeNotifier notifier;
        Run run(false, {{30, 0, 20}, &notifier});
        LivePage page(*run.app, ServeOptions{}); // not listening: its data is enough here
        const auto pageData = [&page] { return QString::fromStdString(page.feed().answer("", 0)); };
        QVERIFY(run.start());
        run.app->engine().editSettings().abort_enable_mode = 1;
        // The clock counts seconds, so 22 * 3600 + 40 * 60 = 81600 reads as 22:40:00. The first
        // measurement then comes at 22:40:02, the time that the later texts name.
        run.clock.now = 22 * 3600 + 40 * 60; // 22:40:00
        run.form().startRecording();
        run.measure(0.1, 0.1);
        const StatusLabel *status = run.form().linkStatusLine();

        // The guider loses its star: said at once, with since when.
        run.link->state = {"star lost", " at frame 812", 0};
        // The tick is given without moving the clock, so the loss is dated 22:40:02, the same
        // second as the last measurement.
        run.form().tick();
        QCOMPARE(status->fullText(), QString("Scripted guider: star lost at frame 812 (since 22:40:02)"));
        const QString calm = status->styleSheet();
        const int calmHeight = status->sizeHint().height();

        // 45 s without a measurement: the alarm, its sound, a notification, a visible warning.
        for (int second = 0; second < 45; ++second) {
            // Clock and age must grow together. The program can then work back to the same moment
            // at each tick: at the end 22:40:47 less 45 s is still 22:40:02. With the age left at
            // zero the star would seem to be lost anew each second.
            run.clock.now += 1;
            run.link->state.ageSeconds += 1;
            run.form().tick();
        }
        QCOMPARE(status->fullText(), QString::fromUtf8("No guider measurement for 45 s \u2014 star lost at 22:40:02"));
        QVERIFY(run.form().statusShowsAlarm());
        QVERIFY(status->styleSheet() != calm);
        QCOMPARE(status->sizeHint().height(), calmHeight); // the window's contents never jump
        // The sound is played once and the notification shown once, although the alarm lasts for
        // many ticks. The notification keeps the 31 s of the moment it was raised, while the
        // status line has counted on to 45 s.
        QCOMPARE(run.sound.played, QStringList{run.path("stopped.wav")});
        QCOMPARE(notifier.calls, QStringList{QString::fromUtf8(
                                     "show Guiding has stopped: No guider measurement for 31 s \u2014 star lost at 22:40:02")});
        QCOMPARE(run.text(Box::RmsAlert), QString("OKAY")); // the alert boxes keep their last word
        QVERIFY2(pageData().contains("No guider measurement for 45 s"), qPrintable(pageData())); // the live page too
        QVERIFY(pageData().contains("star lost at frame 812"));

        // The first measurement ends it and says so; the warning goes.
        run.link->state = {};
        // measure() moves the clock two more seconds, from 22:40:47 to 22:40:49, so the gap since
        // 22:40:02 is 47 s and not 45. The return is told by a notification but without another
        // sound.
        run.measure(0.2, 0.2);
        QCOMPARE(status->fullText(), QString("Guider measurements back at 22:40:49, after 47 s without"));
        QVERIFY(!run.form().statusShowsAlarm());
        QCOMPARE(status->styleSheet(), calm);
        QCOMPARE(notifier.calls.last(), QString("show Guiding is back: Guider measurements back at 22:40:49, after 47 s without"));
        QCOMPARE(run.sound.played.size(), 1);
        QVERIFY(!pageData().contains("No guider measurement"));
    }

    void theAlarmHasTheWindowsWholeWidthBesideTheLivePage()
    {
        FakeNotifier notifier;
        Run run(false, {{30, 0, 20}, &notifier});
        QVERIFY(run.start());
        MainWindow &form = run.form();
        form.setLivePageText("Live page: http://192.168.100.200:8080/?t=3f9a0c2d");
        run.app->engine().editSettings().abort_enable_mode = 1;
        run.clock.now = 22 * 3600 + 40 * 60;
        form.startRecording();
        run.measure(0.1, 0.1);
        run.link->state = {"star lost", "", 0};
        for (int second = 0; second < 45; ++second) {
            run.clock.now += 1;
            run.link->state.ageSeconds += 1;
            form.tick();
        }
        QVERIFY(form.statusShowsAlarm());
        // Lets the pending layout run; widths and positions read before it could still be those
        // from before the alarm.
        QCoreApplication::processEvents();
        // The address has a line of its own: the alarm keeps the window's whole width.
        const StatusLabel *line = form.linkStatusLine();
        const QLabel *address = form.livePageLine();
        QVERIFY(address->isVisible());
        QVERIFY2(line->width() >= form.width() - 20, qPrintable(QString("%1 of %2").arg(line->width()).arg(form.width())));
        // Both points are turned into the window's own coordinates, since the two labels may have
        // different parents. The top of the address has to lie at or below the bottom of the
        // status line.
        QVERIFY(address->mapTo(&form, QPoint()).y() >= line->mapTo(&form, QPoint(0, line->height())).y());
        QVERIFY2(line->text() == line->fullText(), qPrintable(line->text() + " | " + line->fullText()));

        // Measurements back: said in full beside the live page's address too.
        run.link->state = {};
        run.measure(0.2, 0.2);
        QCoreApplication::processEvents();
        QVERIFY2(line->fullText().startsWith("Guider measurements back at"), qPrintable(line->fullText()));
        QVERIFY2(line->text() == line->fullText(), qPrintable(line->text() + " | " + line->fullText()));
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        form.endRecording();
    }

    void aLongAlarmIsReadInFullOnTwoLinesAndTheWindowGivesTheRoomBack()
    {
        FakeNotifier notifier;
        Run run(false, {{30, 0, 20}, &notifier});
        QVERIFY(run.start());
        MainWindow &form = run.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        run.app->engine().editSettings().abort_enable_mode = 1;
        run.clock.now = 22 * 3600 + 40 * 60;
        form.startRecording();
        run.measure(0.1, 0.1);
        QCoreApplication::processEvents();
        const int normalHeight = form.height();
        // Finds the button by its caption and gives its corner in window coordinates. It is called
        // anew after the window has grown, so it measures the position at that moment rather than
        // one remembered.
        const auto startButtonAt = [&form] {
            for (const QPushButton *button : form.findChildren<QPushButton *>())
                if (button->text() == "Start Recording")
                    return button->mapTo(&form, QPoint());
            return QPoint(-1, -1);
        };
        const QPoint startButton = startButtonAt();

        // A guider's long state and minutes of silence: more than one line holds.
        run.link->state = {"looping exposures, not guiding", "", 0};
        // Steps of five seconds up to 750 give 150 ticks and twelve and a half minutes of silence,
        // told as 12 min. Clock and age move by the same amount, which keeps the start of the
        // state fixed.
        for (int second = 0; second < 12 * 60 + 30; second += 5) {
            run.clock.now += 5;
            run.link->state.ageSeconds += 5;
            form.tick();
        }
        QVERIFY(form.statusShowsAlarm());
        QCoreApplication::processEvents();
        const StatusLabel *line = form.linkStatusLine();
        QVERIFY2(line->fullText().contains("12 min") && line->fullText().contains("not guiding at"),
                 qPrintable(line->fullText()));
        QVERIFY2(line->fitsWhole(), qPrintable(line->text() + " | " + line->fullText()));
        QVERIFY(line->text().contains('\n'));
        // Each shown line is measured in the label's own font against its inner width. A line
        // break alone would not prove that the halves fit.
        for (const QString &shown : line->text().split('\n'))
            QVERIFY2(line->fontMetrics().horizontalAdvance(shown) <= line->contentsRect().width(), qPrintable(shown));
        // Tried again for a while, because the window grows through the layout and possibly only
        // after further events. The label must then have room for two lines of its font.
        QTRY_VERIFY2(line->contentsRect().height() >= 2 * line->fontMetrics().lineSpacing(),
                     qPrintable(QString::number(line->height())));
        QVERIFY(form.height() > normalHeight);
        QCOMPARE(startButtonAt(), startButton); // the controls never move

        // Measurements back: one line again, and the window as it was.
        run.link->state = {};
        run.measure(0.2, 0.2);
        QCoreApplication::processEvents();
        QVERIFY(!line->text().contains('\n'));
        // The height must return to exactly what it was; a window that kept the extra line would
        // grow a little with each alarm of the night.
        QTRY_COMPARE(form.height(), normalHeight);
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        form.endRecording();
    }

    void theLivePageLineShowsItsWholeNoteOnMoreLinesAndGivesThemBack_data()
    {
        QTest::addColumn<QString>("note");
        // The notes come from the same functions that make the live page's line, so a change to
        // their wording reaches this test without any text to adjust here. The name becomes the
        // row's name in the test output.
        for (const auto &[name, note] : longLivePageNotes())
            QTest::newRow(name) << note;
    }

    void theLivePageLineShowsItsWholeNoteOnMoreLinesAndGivesThemBack()
    {
        QFETCH(QString, note);
        Run run;
        QVERIFY(run.start());
        MainWindow &form = run.form();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        const QString address = "Live page: http://127.0.0.1:18444/";
        form.setLivePageText(address);
        QCoreApplication::processEvents();
        const StatusLabel *line = form.livePageLine();
        QCOMPARE(line->text(), address); // one line, as it always was
        QVERIFY(line->toolTip().isEmpty());
        const int normalHeight = form.height();
        // The places are taken while the note is short. The long note has to find its room by
        // making the window taller below them, so the button and the status line must later be
        // found at the same coordinates.
        const QPoint exit = form.exitButton()->mapTo(&form, QPoint());
        const QRect statusLine = form.linkStatusLine()->geometry();
        // The query takes a non-const object, hence the cast; the label itself is not changed. The
        // interface is asked for its text anew at each check, so it shows whether the name follows
        // the label.
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<StatusLabel *>(line));
        QVERIFY(accessible);

        // A long note: every word of it, within the window's normal width, which grows taller.
        form.setLivePageText(note);
        // The expression is worked out again at each try, until the layout has caught up with the
        // new note. On failure the message lists the labels that are still cut off.
        QTRY_VERIFY2(clippedLabels(&form).isEmpty(), qPrintable(clippedLabels(&form).join("; ")));
        QVERIFY2(line->fitsWhole(), qPrintable(line->text()));
        QVERIFY(line->text().contains('\n'));
        QVERIFY(form.height() > normalHeight);
        QCOMPARE(form.exitButton()->mapTo(&form, QPoint()), exit); // the controls never move
        QCOMPARE(form.linkStatusLine()->geometry(), statusLine);
        QCOMPARE(toolTipAsShown(line), note);
        QCOMPARE(accessible->text(QAccessible::Name), note);

        // The note gone: one line again, and the window as it was.
        form.setLivePageText(address);
        QTRY_COMPARE(form.height(), normalHeight);
        QCOMPARE(line->text(), address);
        QVERIFY(line->toolTip().isEmpty());
        QCOMPARE(accessible->text(QAccessible::Name), address);
        QVERIFY(clippedLabels(&form).isEmpty());
    }

    void aFullTableRollsOverAndTheAlarmGoesOnCounting()
    {
        FakeNotifier notifier;
        Run run(false, {{30, 0, 20}, &notifier}, 3);
        QVERIFY(run.start());
        run.app->engine().editSettings().abort_enable_mode = 1;
        run.clock.now = 22 * 3600 + 40 * 60; // 22:40:00
        run.form().startRecording();
        for (int n = 1; n <= 3; ++n)
            run.measure(0.125 * n, -0.5); // the third fills the table: 22:40:06
        // The third measurement filled the table within its own tick: one file is saved, the count
        // is back at 0 and the recording runs on. The silence that follows therefore falls into a
        // recording that has no measurement of its own yet.
        QCOMPARE(run.recordings("tracking-*.txt").size(), 1);
        QCOMPARE(run.app->engine().sampleCount(), 0);
        QVERIFY(run.form().recording());

        // The silence counts from the last measurement of the full recording, not from the new
        // recording's start, and raises the alarm with its sound and notification.
        for (int second = 0; second < 31; ++second) {
            // The link's state is left alone here, so there is no lost star to name. The alarm has
            // to fall back on the time of the last measurement: 31 s after 22:40:06.
            run.clock.now += 1;
            run.form().tick();
        }
        QVERIFY(run.form().statusShowsAlarm());
        QVERIFY(!QApplication::activeModalWidget());
        QCOMPARE(run.sound.played, QStringList{run.path("stopped.wav")});
        const QString alarm = QString::fromUtf8("No guider measurement for 31 s \u2014 the last one came at 22:40:06");
        QVERIFY2(run.form().linkStatusLine()->fullText().startsWith(alarm),
                 qPrintable(run.form().linkStatusLine()->fullText()));
        QCOMPARE(notifier.calls.size(), 1);

        // Measurements come back into the new recording and its journal; after such a gap they
        // begin a new guiding sequence.
        run.measure(0.5, -0.5);
        QVERIFY(!run.form().statusShowsAlarm());
        QCOMPARE(run.app->engine().sampleCount(), 1);
        // The last number of the line is 2, not 1, which marks the new guiding sequence. It is
        // also the journal's single line: the three samples before it went into the saved file.
        QCOMPARE(fileContents(run.journal()), QByteArray::fromStdString(trackingDataLine(0.5f, -0.5f, 2)));
        whenModal<SavePrompt>([](SavePrompt *prompt) { prompt->noButton()->click(); });
        run.form().endRecording();
    }

    void theStatusLineShowsEveryTextAndReadsItAloud()
    {
        Run run;
        QVERIFY(run.start());
        MainWindow &form = run.form();
        const QSize size = form.size();
        const StatusLabel *line = form.linkStatusLine();
        QAccessibleInterface *accessible = QAccessible::queryAccessibleInterface(const_cast<StatusLabel *>(line));
        QVERIFY(accessible);

        QCOMPARE(line->text(), QString("Guider: scripted guider"));
        QCOMPARE(accessible->text(QAccessible::Description), QString("Guider: scripted guider"));
        QVERIFY(line->toolTip().isEmpty());

        const QString longest = "PHD2 at 127.0.0.1:4400: connection lost, reconnecting in 30 s (closed by PHD2); "
                                "15000 guide steps dropped (queue full); 12 unreadable lines skipped";
        form.startRecording();
        // The text of a failed poll goes straight into the status line, which makes this an easy
        // way to put any text there.
        run.link->failing[ScriptedLink::Call::Poll] = longest.toStdString();
        form.tick();
        QCoreApplication::processEvents();
        QCOMPARE(form.size(), size); // the window keeps its size
        QCOMPARE(accessible->text(QAccessible::Description), longest);
        QCOMPARE(toolTipAsShown(line), longest);
        // An ordinary text that is too long is cut to one line and ends in an ellipsis, U+2026,
        // while the window keeps its size; this differs from an alarm, which may take a second
        // line. The whole text stays within reach in the tooltip and the description.
        QVERIFY2(line->text().endsWith(QChar(0x2026)), qPrintable(line->text()));
        QVERIFY(line->fontMetrics().horizontalAdvance(line->text()) <= line->contentsRect().width());
        QVERIFY(line->mapTo(&form, QPoint(line->width(), 0)).x() <= form.width());

        run.link->failing.clear();
        form.tick();
        QCOMPARE(line->text(), QString("Guider: scripted guider"));
        QVERIFY(line->toolTip().isEmpty());
    }

    void guiderTextAndAddressesAreShownAsPlainText()
    {
        Run run;
        QVERIFY(run.start());
        MainWindow &form = run.form();
        const StatusLabel *line = form.linkStatusLine();
        // What a PHD2 Alert may carry: markup that would draw, or read a file, if it were read.
        const QString alert = "it says \"<font color=green size=6>ALL GOOD</font> <img src=p.png> a & b\"; "
                              "and so much more that the line cannot hold all of it, however wide the window is";
        form.startRecording();
        run.link->failing[ScriptedLink::Call::Poll] = alert.toStdString();
        form.tick();
        QCoreApplication::processEvents();
        // A QLabel left to itself guesses whether its text is markup, and so does a tooltip. Both
        // have to be kept from it: the label by its format, the tooltip by what toolTipAsShown
        // gives back, which must equal the text as written.
        QCOMPARE(line->textFormat(), Qt::PlainText);
        QVERIFY2(line->text().startsWith("it says \"<font color=green"), qPrintable(line->text()));
        QCOMPARE(toolTipAsShown(line), alert);

        // A host name that looks like markup, on a line too long for one: shown and read as written.
        const QString page = "Live page: http://<b>host</b>:8080/<img src=p.png> (warning: no token, anyone on the "
                             "network can open this page)";
        form.setLivePageText(page);
        const StatusLabel *address = form.livePageLine();
        QCOMPARE(address->textFormat(), Qt::PlainText);
        QVERIFY(address->text().contains('\n'));
        QCOMPARE(toolTipAsShown(address), page);
    }

    void everyWindowNamesEveryControl()
    {
        Run run;
        QStringList seen, unnamed;
        // Looks at the visible top-level windows of the moment and adds to both lists. It is
        // called inside the handlers too, since a modal prompt or dialog is on screen only while
        // its handler runs.
        const auto walk = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                seen << window->objectName(); // what an automation tool finds
                unnamed << unnamedControls(window);
            }
        };
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            walk();
            prompt->continueButton()->click();
        });
        QVERIFY(run.app->start());
        ProgramWindows &windows = run.app->windows();
        run.form().startRecording();
        run.measure(0.1, 0.1);
        windows.graphs.xGraph.get()->openScaleDialog();
        windows.graphs.yGraph.get()->openScaleDialog();
        walk(); // the main window, both graphs and both scale dialogs
        windows.graphs.xScaleDialog.close();
        windows.graphs.yScaleDialog.close();

        whenModal<SetupDialog>([&](SetupDialog *setup) {
            walk();
            // The dialog has to be closed by its handler, or openSetup() would not return. The
            // button is found by its object name, which does not change with the caption.
            setup->findChild<QPushButton *>("Cancel_data")->click();
        });
        run.form().openSetup();
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            walk();
            prompt->noButton()->click();
        });
        run.form().endRecording();
        whenModal<GuiderDialog>([&](GuiderDialog *guider) {
            walk();
            guider->reject();
        });
        run.form().openGuider();

        // The main window is met in several walks, so repeated names are taken out. Sorting makes
        // the result independent of the order in which Qt lists its windows. A window missing from
        // the list means that it was not on screen, and its controls went unchecked.
        seen.removeDuplicates();
        seen.sort();
        QCOMPARE(seen, (QStringList{"Form1", "Form2", "Form3", "Form4", "Form5", "Form6", "GuiderDialog", "MaxIm_Verify",
                                    "Save_form"}));
        QVERIFY2(unnamed.isEmpty(), qPrintable(unnamed.join("; ")));
    }

    void everyLabelThatInformsIsReadAloud()
    {
        Run run;
        QStringList seen, unread;
        const auto walk = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                seen << window->objectName();
                unread << unreadLabels(window);
            }
        };
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            walk();
            prompt->continueButton()->click();
        });
        QVERIFY(run.app->start());
        // A note long enough to need several lines. The accessible name must hold it in one piece,
        // without the line breaks put in for display.
        const QString note = longLivePageNotes().front().second; // on more lines than one
        run.form().setLivePageText(note);
        run.form().startRecording();
        run.measure(0.1, 0.1);
        run.app->windows().graphs.xGraph.get()->openScaleDialog();
        walk(); // the main window with the live page's address, both graphs, a scale dialog
        run.app->windows().graphs.xScaleDialog.close();
        whenModal<SetupDialog>([&](SetupDialog *setup) {
            walk(); // "Pixel Scaling unavailable after Start" among its labels
            setup->findChild<QPushButton *>("Cancel_data")->click();
        });
        run.form().openSetup();
        whenModal<SavePrompt>([&](SavePrompt *prompt) {
            walk();
            prompt->noButton()->click();
        });
        run.form().endRecording();
        whenModal<GuiderDialog>([&](GuiderDialog *guider) {
            walk(); // the note naming the guider this run reads
            guider->reject();
        });
        run.form().openGuider();

        seen.removeDuplicates();
        // One less than the nine windows of the test before, because a single scale dialog is
        // opened here. The count guards against a walk that found nothing to complain about
        // because a window was not open.
        QCOMPARE(seen.size(), 8);
        QVERIFY2(unread.isEmpty(), qPrintable(unread.join("; ")));
        const StatusLabel *address = run.form().livePageLine();
        QVERIFY(address->text().contains('\n'));
        QCOMPARE(QAccessible::queryAccessibleInterface(const_cast<StatusLabel *>(address))->text(QAccessible::Name), note);
    }

    void aNewNumberRepaintsItsBoxAloneNotTheCaptions()
    {
        Run run;
        QVERIFY(run.start());
        QVERIFY(QTest::qWaitForWindowExposed(&run.form()));
        run.form().startRecording();
        run.measure(0.3, -0.25);
        // Works off the paint events still waiting from the first measurement before the filters
        // are installed, so the counts start from a settled window.
        QCoreApplication::processEvents();
        struct PaintCount : QObject {
            int paints = 0;
            bool eventFilter(QObject *, QEvent *event) override
            {
                // The comparison adds 1 for a paint event and 0 for others. Returning false passes
                // the event on, so the widgets are still painted as usual.
                paints += event->type() == QEvent::Paint;
                return false;
            }
        } captions, boxes;
        for (QLabel *label : run.form().centralWidget()->findChildren<QLabel *>())
            label->installEventFilter(&captions);
        for (const Box box : {Box::XError, Box::YError, Box::XRms, Box::YRms, Box::XPeakToPeak})
            run.form().box(box)->installEventFilter(&boxes);
        // Changes the number in each of the five watched boxes, for example the y rms from .25 to
        // .3953. One paint for each makes 5; a higher count would mean a box painted twice, and
        // any paint of a caption would mean that more than the boxes was redrawn.
        run.measure(-0.4, 0.5);
        QCoreApplication::processEvents();
        QCOMPARE(boxes.paints, 5);
        QCOMPARE(captions.paints, 0);
    }

    void resizingTheMainWindowMovesNoControl()
    {
        Run run;
        QVERIFY(run.start());
        MainWindow &form = run.form();
        const QPoint box = form.box(Box::YRms)->mapTo(&form, QPoint());
        const QPoint exit = form.exitButton()->mapTo(&form, QPoint());
        form.resize(form.width() * 2, form.height() * 2);
        QCoreApplication::processEvents();
        QCOMPARE(form.box(Box::YRms)->mapTo(&form, QPoint()), box);
        QCOMPARE(form.exitButton()->mapTo(&form, QPoint()), exit);
        // An inch has 1440 twips, so at 96 DPI a pixel is 15 of them: 900 / 15 = 60, and 396 / 15
        // = 26.4, cut to 26.
        QCOMPARE(form.box(Box::YRms)->size(), QSize(60, 26)); // 900 x 396 twips at 96 DPI
    }

    void everyControlHasAnAccessibleName()
    {
        Run run;
        QVERIFY(run.start());
        // Walks through the line edits and push buttons of the main window, so a newly added one
        // is checked without being listed here. The names compared below are samples of the
        // wording.
        for (QWidget *w : run.form().findChildren<QWidget *>()) {
            if (qobject_cast<QLineEdit *>(w) || qobject_cast<QPushButton *>(w))
                QVERIFY2(!w->accessibleName().isEmpty(), w->metaObject()->className());
        }
        QCOMPARE(run.form().box(Box::XError)->accessibleName(), QString("X Guider Error"));
        QCOMPARE(run.form().box(Box::RmsAlert)->accessibleName(), QString("rms Alert Status"));
        QCOMPARE(run.form().startButton()->accessibleName(), QString("Start Recording"));
    }
};

// QTEST_MAIN supplies main() with a QApplication, which widgets need. As the Q_OBJECT class is
// declared in a source file and not in a header, its moc file has to be included after it.
QTEST_MAIN(MainWindowTest)
#include "main_window_test.moc"
