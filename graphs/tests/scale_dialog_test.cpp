/*
 * Takes the X and Y scale dialogs from the double-click that opens them to Re-Draw, Cancel or the
 * close box, and checks the boxes, messages, settings and resulting graph. Typed text is checked
 * on Enter and on leaving a box. An accepted height goes straight to the settings, and so do the Y
 * width and start, but the X width and start wait in their boxes until the redraw. Re-Draw, Cancel
 * and closing each end the life of the open dialog, so the tests look it up again through the
 * windows afterwards.
 */
#include "draw_ops.h"
#include "graph_run.h"
#include "scale_dialog.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

using Shown = FakeMessageBox::Shown;

/// A recording with `samples` measurements and the scale dialog of `graph` open and active.
struct DialogRun : GraphRun {
    // Not owned, and left dangling once the dialog is redrawn, cancelled or closed. After that,
    // box() and enter() must not be used; ask `windows` for the dialog instead.
    ScaleDialog *dialog = nullptr;

    // The samples are taken before the dialog opens, because their count is the upper limit for
    // the starting point.
    DialogRun(Graph graph, int samples)
    {
        startRecording();
        for (int k = 1; k <= samples; ++k)
            measure(0.01 * k, -0.01 * k);
        // Opens the dialog as a user would, which also sets the restore flag of that graph's
        // window.
        QTest::mouseDClick(graph == Graph::X ? static_cast<QWidget *>(&x()) : &y(), Qt::LeftButton);
        dialog = windows.scaleDialog(graph).peek();
        // Leaving a box is noticed through focus changes, which need an active window. Activation
        // can take a while, so tests that rely on focus wait for it as well.
        dialog->activateWindow();
    }

    QLineEdit *box(ScaleField field) { return dialog->box(field); }

    /// Types into a box and presses Enter.
    void enter(ScaleField field, const QString &text)
    {
        // setText() alone runs no check; the Return key does.
        box(field)->setText(text);
        QTest::keyClick(box(field), Qt::Key_Return);
    }

    // Joins title and text so that one comparison covers both, in the order the boxes were shown.
    QStringList messages() const
    {
        QStringList out;
        for (const Shown &s : messageBox.shown)
            out << s.title + ": " + s.message;
        return out;
    }
};

} // namespace

class ScaleDialogTest : public QObject {
    Q_OBJECT

private slots:
    // Runs after the test's DialogRun or GraphRun has gone, so a dialog or graph window that was
    // replaced but not deleted shows up here.
    void cleanup() { QCOMPARE(leftoverWindows(), QStringList()); }

    void layoutAndLoadStep_data()
    {
        QTest::addColumn<int>("graph");
        QTest::addColumn<QString>("title");
        QTest::addColumn<QStringList>("boxes");
        QTest::addColumn<QString>("redraw");
        // The top of the units label is the one position that differs between the two dialogs: 840
        // twips for X and 810 for Y.
        QTest::addColumn<int>("unitsTop");
        QTest::newRow("X") << int(Graph::X) << "X Graph Change" << QStringList{"x_size_x", "x_ht", "start_value_x"}
                           << "redraw" << 840;
        QTest::newRow("Y") << int(Graph::Y) << "Y Graph Change"
                           << QStringList{"x_size_y_new", "x_ht_y", "start_value_y_new"} << "redraw_y" << 810;
    }

    void layoutAndLoadStep()
    {
        QFETCH(int, graph);
        QFETCH(QString, title);
        QFETCH(QStringList, boxes);
        QFETCH(QString, redraw);
        QFETCH(int, unitsTop);
        // Three samples keep the default starting point of 1 within range.
        DialogRun run(Graph(graph), 3);
        ScaleDialog *d = run.dialog;
        QCOMPARE(d->windowTitle(), title);
        QCOMPARE(d->size(), twipsRect(0, 0, 4608, 3120).size());
        QVERIFY(!(d->windowFlags() & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint)));
        QVERIFY(d->windowFlags() & Qt::WindowCloseButtonHint);

        // The texts, captions and tops follow the same order as the object names in the data rows:
        // width, height, start.
        const QStringList texts{"300", "2", "1"};
        const QStringList captions{"Graph Width", "Graph Height", "Starting Point"};
        const int tops[] = {240, 720, 1200};
        for (int k = 0; k < 3; ++k) {
            auto *box = d->findChild<QLineEdit *>(boxes[k]);
            QVERIFY2(box, qPrintable(boxes[k]));
            QCOMPARE(box->text(), texts[k]);
            QCOMPARE(box->accessibleName(), captions[k]); // announced by its label's caption
            QCOMPARE(box->geometry(), twipsRect(1800, tops[k], 1500, 420));
            QCOMPARE(box->font().pointSizeF(), 12.0);
            QVERIFY(box->font().bold());
        }
        QCOMPARE(d->findChild<QLabel *>("Label1(6)")->text(), QString("Graph Width"));
        QCOMPARE(d->findChild<QLabel *>("Label1(7)")->text(), QString("Graph Height"));
        QCOMPARE(d->findChild<QLabel *>("Label1(0)")->text(), QString("Starting Point"));
        QCOMPARE(d->units()->text(), QString("pixels"));
        QCOMPARE(d->units()->geometry(), twipsRect(3380, unitsTop, 852, 252));
        QCOMPARE(d->findChild<QPushButton *>(redraw)->text(), QString("Re-Draw Graph"));
        QCOMPARE(d->findChild<QPushButton *>("cancel_graph")->text(), QString("Cancel"));
        QCOMPARE(d->redrawButton()->geometry(), twipsRect(240, 2040, 1700, 800));
        QCOMPARE(d->cancelButton()->geometry(), twipsRect(2280, 2040, 1700, 800));

        // Tab order from the width box, which has the focus.
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(QApplication::focusWidget(), d->box(ScaleField::Width));
        // The focus chain also holds widgets that Tab passes over, such as labels, so comparing
        // each direct neighbour requires these five to be linked with nothing in between.
        QWidget *w = d->box(ScaleField::Width);
        const QList<QWidget *> order{d->box(ScaleField::Height), d->box(ScaleField::Start), d->redrawButton(),
                                     d->cancelButton()};
        for (QWidget *next : order) {
            w = w->nextInFocusChain();
            QCOMPARE(w, next);
        }
    }

    void unitsFollowPixelScaling()
    {
        GraphRun run;
        // Set before either dialog is first asked for, so that both are loaded with pixel scaling
        // on.
        run.engine.editSettings().pixel_scale = 1;
        QCOMPARE(run.windows.xScaleDialog.get()->units()->text(), QString("arcsec"));
        QCOMPARE(run.windows.yScaleDialog.get()->units()->text(), QString("arcsec"));
    }

    void enterRunsTheCheck_data()
    {
        QTest::addColumn<int>("graph");
        QTest::addColumn<int>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        QTest::addColumn<QString>("shows");
        // `shows` is the box after the check and `setting` the value in the program's settings.
        // They differ where an accepted X width or start has not been applied yet.
        QTest::addColumn<double>("setting");
        const int X = int(Graph::X), Y = int(Graph::Y);
        const int W = int(ScaleField::Width), H = int(ScaleField::Height), S = int(ScaleField::Start);
        const QString number = "Need a Number: Please enter a number";
        // A refused entry brings up one message, and the box goes back to 300.
        QTest::newRow("X width abc") << X << W << "abc" << number << "300" << 300.0;
        QTest::newRow("X width 0.5") << X << W << "0.5" << "Need an entry: Please enter a number between 0 and 15000"
                                     << "300" << 300.0;
        // The upper limit itself is accepted. The box keeps 15000, but the X setting stays at 300
        // until the graph is redrawn.
        QTest::newRow("X width 15000") << X << W << "15000" << "" << "15000" << 300.0;
        // Widths and starting points lose their fraction, so 300.7 becomes 300, whereas heights
        // such as 2.5 keep theirs.
        QTest::newRow("X width 300.7") << X << W << "300.7" << "" << "300" << 300.0;
        QTest::newRow("Y width 300.7") << Y << W << "300.7" << "" << "300" << 300.0;
        // Unlike the X width, the Y width reaches its setting as soon as it is accepted.
        QTest::newRow("Y width 1") << Y << W << "1" << "" << "1" << 1.0;
        QTest::newRow("X height 100.5") << X << H << "100.5"
                                        << "Need an entry: Please enter a number between 0.01 and 100" << "2" << 2.0;
        QTest::newRow("X height 0.01") << X << H << "0.01" << "" << "0.01" << 0.01;
        QTest::newRow("Y height 2.5") << Y << H << "2.5" << "" << "2.5" << 2.5;
        // The upper end, 57, is the number of samples that the test records.
        QTest::newRow("X start 0") << X << S << "0" << "Need an entry: Please enter a number between 1 and 57 "
                                   << "1" << 1.0;
        QTest::newRow("Y start 58") << Y << S << "58" << "Need an entry: Please enter a number between 1 and 57 "
                                    << "1" << 1.0;
        // The same entry in both dialogs: 12.9 is cut to 12 in each box, but only the Y setting
        // follows.
        QTest::newRow("X start 12.9") << X << S << "12.9" << "" << "12" << 1.0;
        QTest::newRow("Y start 12.9") << Y << S << "12.9" << "" << "12" << 12.0;
    }

    void enterRunsTheCheck()
    {
        QFETCH(int, graph);
        QFETCH(int, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(QString, shows);
        QFETCH(double, setting);
        DialogRun run(Graph(graph), 57);
        run.enter(ScaleField(field), typed);
        QCOMPARE(run.messages(), message.isEmpty() ? QStringList{} : QStringList{message});
        QCOMPARE(run.box(ScaleField(field))->text(), shows);
        const GraphScale &s = graph == int(Graph::X) ? run.program.graphs.x : run.program.graphs.y;
        // The field number is used as an index, so this order has to match the values of
        // ScaleField.
        const double values[] = {s.width, s.height, s.start};
        QCOMPARE(values[field], setting);
    }

    void startingPointRangeFollowsTheSampleCount()
    {
        DialogRun run(Graph::Y, 57);
        run.enter(ScaleField::Start, "58");
        QCOMPARE(run.messages(), QStringList{"Need an entry: Please enter a number between 1 and 57 "});
        // The limit is read at each check and not stored when the dialog loads: with a 58th
        // sample, the entry refused a moment ago is accepted.
        run.measure(0.1, 0.1); // a tick while the dialog is open
        run.enter(ScaleField::Start, "58");
        QCOMPARE(run.messages().size(), 1);
        QCOMPARE(run.program.graphs.y.start, 58.0);
    }

    void leavingABoxRunsTheCheckAndTheFocusComesBack()
    {
        DialogRun run(Graph::X, 5);
        QVERIFY(QTest::qWaitForWindowActive(run.dialog));
        run.box(ScaleField::Width)->setFocus();
        run.box(ScaleField::Width)->setText("abc");
        // Tab would move on to the height box, but the failed check brings the focus back to the
        // width box, already refilled with 300.
        QTest::keyClick(run.box(ScaleField::Width), Qt::Key_Tab);
        QCOMPARE(run.messages(), QStringList{"Need a Number: Please enter a number"});
        QCOMPARE(QApplication::focusWidget(), run.box(ScaleField::Width));
        QCOMPARE(run.box(ScaleField::Width)->text(), QString("300"));

        // Enter, then leaving: the second check sees the refilled text and says nothing.
        run.enter(ScaleField::Width, "1200.5");
        // Enter has already cut 1200.5 down to 1200 in the box, so leaving it passes the check and
        // the focus moves on to the height.
        QTest::keyClick(run.box(ScaleField::Width), Qt::Key_Tab);
        QCOMPARE(run.messages().size(), 1);
        QCOMPARE(run.box(ScaleField::Width)->text(), QString("1200"));
        QCOMPARE(QApplication::focusWidget(), run.box(ScaleField::Height));
    }

    void aPressWhoseFocusLossWasRejectedDoesNotAct()
    {
        DialogRun run(Graph::X, 5);
        QVERIFY(QTest::qWaitForWindowActive(run.dialog));
        run.box(ScaleField::Width)->setFocus();
        run.box(ScaleField::Width)->setText("abc");
        // The click first takes the focus from the width box, which runs the check. As that fails,
        // the click must not go on to redraw, or it would act on a value the user was just told is
        // wrong.
        QTest::mouseClick(run.dialog->redrawButton(), Qt::LeftButton);
        QCOMPARE(run.messages(), QStringList{"Need a Number: Please enter a number"});
        QVERIFY(run.windows.xScaleDialog.exists());
        QVERIFY(run.dialog->isVisible());
        QCOMPARE(QApplication::focusWidget(), run.box(ScaleField::Width));

        // The box holds 300 again, so this time nothing stands in the way and the dialog goes.
        QTest::mouseClick(run.dialog->redrawButton(), Qt::LeftButton); // the next press works
        QVERIFY(!run.windows.xScaleDialog.exists());
        QCOMPARE(run.messages().size(), 1);
    }

    void startBoxWhileIIsZeroIsRejectedEachTimeItIsLeft()
    {
        // Without samples the range is 1 to 0, which no number satisfies, so even the untouched 1
        // is refused.
        DialogRun run(Graph::Y, 0);
        QVERIFY(QTest::qWaitForWindowActive(run.dialog));
        run.box(ScaleField::Start)->setFocus();
        QTest::keyClick(run.box(ScaleField::Start), Qt::Key_Tab);
        // The focus came back after the first Tab, so this one leaves the same box and brings the
        // same message again.
        QTest::keyClick(run.box(ScaleField::Start), Qt::Key_Tab);
        const QString zero = "Need an entry: Please enter a number between 1 and 0 ";
        QCOMPARE(run.messages(), (QStringList{zero, zero}));
        QCOMPARE(QApplication::focusWidget(), run.box(ScaleField::Start));
        QCOMPARE(run.program.graphs.y.start, 1.0);

        // The close box still closes it, without a check and without putting anything back.
        run.program.graphs.y.height = 5;
        // The height was changed to 5 behind the dialog's back. Cancel would put back the earlier
        // 2, so a 5 afterwards shows that closing restores nothing.
        run.dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!run.windows.yScaleDialog.exists());
        QCOMPARE(run.messages().size(), 2);
        QCOMPARE(run.program.graphs.y.height, 5.0);
    }

    void redrawX()
    {
        DialogRun run(Graph::X, 20);
        run.x().setGeometry(50, 70, 640, 220);
        run.enter(ScaleField::Width, "100.9");
        run.enter(ScaleField::Height, "0.5");
        run.enter(ScaleField::Start, "5");
        QCOMPARE(run.program.graphs.x.width, 300.0); // X: only the height reaches its setting at once
        QCOMPARE(run.program.graphs.x.height, 0.5);
        // QPointer turns null when the window is deleted, which proves that the redraw made a new
        // window and did not reuse the old one.
        QPointer<GraphWindow> before = &run.x();

        run.dialog->redraw();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!run.windows.xScaleDialog.exists());
        QVERIFY(!before);
        GraphWindow &x = run.x();
        QVERIFY(x.isVisible());
        QCOMPARE(x.geometry(), QRect(50, 70, 640, 220));
        // The redraw is what carries the X width and start from the boxes to the settings, with
        // 100.9 already cut to 100.
        QCOMPARE(run.program.graphs.x.width, 100.0);
        QCOMPARE(run.program.graphs.x.start, 5.0);
        // Width 100 less start 5 is 95, and a height of 0.5 spans from 0.5 down to -0.5.
        QCOMPARE(x.canvas().scale(), (UserScale{5, 0.5f, 95, -1}));
        const std::vector<DrawOp> xs = segments(x.canvas().ops());
        QCOMPARE(int(xs.size()), 15); // rows 5 to 19
        // Row 5 is drawn from abscissa 4, one to the left of its number.
        QCOMPARE(xs.front().x1, 4.0f);
        QCOMPARE(run.program.graphs.x_win.restore, false);
        QVERIFY(run.messages().isEmpty());
    }

    void redrawYWithUnchangedBoxesStillRecreatesTheWindow()
    {
        DialogRun run(Graph::Y, 10);
        run.y().setGeometry(60, 300, 700, 240);
        QPointer<GraphWindow> before = &run.y();
        run.dialog->redraw();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!before);
        QVERIFY(!run.windows.yScaleDialog.exists());
        QVERIFY(run.y().isVisible());
        QCOMPARE(run.y().geometry(), QRect(60, 300, 700, 240));
        // The full redraw of the first showing, then rows 1 to 9 once more.
        const std::vector<DrawOp> ys = segments(run.y().canvas().ops());
        // Ten samples make nine segments a pass, so 18 means two passes and index 9 begins the
        // second. The X redraw in redrawX() makes a single pass.
        QCOMPARE(int(ys.size()), 18);
        QCOMPARE(ys.front(), ys[9]);
        QCOMPARE(run.program.graphs.y_win.restore, false);
    }

    void redrawWithStartZeroDrawsFromRowOne()
    {
        DialogRun run(Graph::X, 4);
        run.box(ScaleField::Start)->setText("0"); // not checked: Re-Draw clicked without leaving the box
        // redraw() is called directly, so no check runs and the 0 gets as far as the settings; the
        // first showing then raises it to 1.
        run.dialog->redraw();
        QCOMPARE(run.program.graphs.x.start, 1.0); // the full redraw of the first showing
        QCOMPARE(int(segments(run.x().canvas().ops()).size()), 3);
    }

    void cancelPutsTheSettingsBackAndLeavesTheDialogLoadedAndHidden_data()
    {
        QTest::addColumn<int>("graph");
        QTest::newRow("X") << int(Graph::X);
        QTest::newRow("Y") << int(Graph::Y);
    }

    void cancelPutsTheSettingsBackAndLeavesTheDialogLoadedAndHidden()
    {
        QFETCH(int, graph);
        DialogRun run(Graph(graph), 30);
        GraphScale &s = graph == int(Graph::X) ? run.program.graphs.x : run.program.graphs.y;
        // In the Y dialog all three entries reach the settings, in the X dialog only the height,
        // so Cancel has more to undo for Y.
        run.enter(ScaleField::Width, "600");
        run.enter(ScaleField::Height, "3");
        run.enter(ScaleField::Start, "10");
        QCOMPARE(s.height, 3.0);
        QPointer<ScaleDialog> before = run.dialog;

        run.dialog->cancel();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The dialog is replaced, not just hidden: the old one is deleted, and a new one stands
        // ready with its boxes loaded from the restored settings.
        QVERIFY(!before);
        QCOMPARE(s.width, 300.0);
        QCOMPARE(s.height, 2.0);
        QCOMPARE(s.start, 1.0);
        ScaleDialog *again = run.windows.scaleDialog(Graph(graph)).peek();
        QVERIFY(again);
        QVERIFY(!again->isVisible());
        QCOMPARE(again->box(ScaleField::Width)->text(), QString("300"));
        QCOMPARE(again->box(ScaleField::Height)->text(), QString("2"));
        QCOMPARE(again->box(ScaleField::Start)->text(), QString("1"));
        // The restore flag from the double-click is still set, as Cancel does not redraw the
        // graph.
        QCOMPARE(graph == int(Graph::X) ? run.program.graphs.x_win.restore : run.program.graphs.y_win.restore, true);
    }

    void closeBoxKeepsWhatReachedTheSettings()
    {
        DialogRun run(Graph::Y, 30);
        run.enter(ScaleField::Width, "800");
        run.enter(ScaleField::Start, "7");
        run.dialog->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!run.windows.yScaleDialog.exists());
        // Both entries were accepted before the dialog closed, and closing undoes nothing, unlike
        // Cancel.
        QCOMPARE(run.program.graphs.y.width, 800.0);
        QCOMPARE(run.program.graphs.y.start, 7.0);
        // The graph takes them at its next set-up.
        run.y().resize(run.y().width() + 1, run.y().height());
        // The resize makes the graph read its settings again: width 800 less start 7 is 793, with
        // the height still at 2.
        QCOMPARE(run.y().canvas().scale(), (UserScale{7, 2, 793, -4}));
    }
};

QTEST_MAIN(ScaleDialogTest)
#include "scale_dialog_test.moc"
