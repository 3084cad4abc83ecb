/*
 * Drives the real graph windows over fake services and compares what they draw, operation by
 * operation, with what the settings and the sample table call for. Two ways of drawing are told
 * apart: a measurement adds one live segment to what is already there, while a resize, minimize or
 * restore starts the canvas again and replays the stored rows. The tests read the canvas's list of
 * operations, which GraphRun switches on before any window exists. They also follow the per-window
 * restore flag and remembered geometry through the start and end of recordings.
 */
#include "draw_ops.h"
#include "graph_run.h"
#include "scale_dialog.h"
#include "tool_tips.h"
#include "twips.h"

#include <QLabel>
#include <QLineEdit>
#include <QtTest>

using namespace velmora;
using namespace velmora::test;

namespace {

// Purple is the curve colour of sequence 1 and Blue that of sequence 2, which begins after a gap
// in the measurements.
constexpr Rgb Purple{100, 0, 100}, Blue{0, 0, 255};

/// Left and top of the frame, width and height of the drawing area, in pixels, from twips.
QRect pixelsFromTwips(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

// pos() includes the window frame and size() leaves it out, the same mix that pixelsFromTwips()
// describes, so the two rectangles compare directly.
QRect frameAndSize(const QWidget &w) { return QRect(w.pos(), w.size()); }

/// What a full redraw of `graph` must draw at these settings: the set-up, then the rows.
std::vector<DrawOp> expectedRedraw(GraphRun &run, Graph graph)
{
    // The settings are read at the moment of the call, so call this after the redraw being tested:
    // drawing can change them, as when a starting point of 0 becomes 1.
    const GraphScale &s = graph == Graph::X ? run.program.graphs.x : run.program.graphs.y;
    RecordingSurface surface;
    surface.setScale(setUpScale(s));
    drawGraphFrame(surface, s.width);
    drawStoredRows(surface, run.engine.sampleTable(), graph, s.start, run.engine.sampleCount());
    return surface.ops;
}

// Takes a point in graph units, not pixels. The conversion cuts fractions off, and the point must
// fall inside the image, because QImage has no valid colour to return outside it.
QRgb pixelAt(GraphWindow &w, float x, float y)
{
    const QPointF p = w.canvas().toPixels(x, y);
    return w.canvas().image().pixel(int(p.x()), int(p.y()));
}

} // namespace

class GraphWindowTest : public QObject {
    Q_OBJECT

private slots:
    // QtTest runs this after each test, when the test's local GraphRun has already destroyed its
    // windows, so whatever is still listed has outlived its owner.
    void cleanup() { QCOMPARE(leftoverWindows(), QStringList()); }

    void createdHiddenWithItsSetUpAtTheCreationGeometry()
    {
        GraphRun run;
        GraphWindow &x = run.x();
        QVERIFY(!x.isVisible());
        QCOMPARE(x.windowTitle(), QString("X Error in Pixels"));
        QCOMPARE(frameAndSize(x), pixelsFromTwips(168, 840, 11880, 3600));
        // Left, top, width and height in graph units. Start 1 and width 300 give 1 and 300 - 1 =
        // 299; height 2 gives a top of 2 and an extent of -4, negative because values grow
        // upwards, so the bottom is -2.
        QCOMPARE(x.canvas().scale(), (UserScale{1, 2, 299, -4}));
        const std::vector<DrawOp> &ops = x.canvas().ops();
        QCOMPARE(ops.front(), DrawOp::label(1, 0, "0"));
        for (const char *label : {" 50 ", " 100 ", " 150 ", " 200 ", " 250 ", " 300 ", " .5 ", "-2 "})
            QCOMPARE(textCount(ops, label), 1);

        // The setting changes before the Y window is first asked for, so the Y set-up sees
        // arcseconds while the X window keeps the title from its own earlier set-up.
        run.engine.editSettings().pixel_scale = 1;
        GraphWindow &y = run.y();
        QCOMPARE(y.windowTitle(), QString("Y Error in Arcseconds"));
        QCOMPARE(frameAndSize(y), pixelsFromTwips(168, 4848, 11880, 3600));
        QCOMPARE(x.windowTitle(), QString("X Error in Pixels")); // until its next set-up
    }

    void recordingGrowsOneSegmentPerMeasurement()
    {
        GraphRun run;
        run.startRecording();
        QVERIFY(run.x().isVisible() && run.y().isVisible());
        QVERIFY(segments(run.x().canvas().ops()).empty());

        run.measure(0.5, -0.25);
        run.measure(-0.25, 0.75);
        const std::vector<DrawOp> xs = segments(run.x().canvas().ops());
        const std::vector<DrawOp> ys = segments(run.y().canvas().ops());
        // Sample n is drawn at abscissa n - 1. The first one has no predecessor, so its segment is
        // a level lead-in from -1 to 0 at its own value.
        QCOMPARE(xs, (std::vector<DrawOp>{DrawOp::line(-1, 0.5f, 0, 0.5f, Purple),
                                          DrawOp::line(0, 0.5f, 1, -0.25f, Purple)}));
        QCOMPARE(ys, (std::vector<DrawOp>{DrawOp::line(-1, -0.25f, 0, -0.25f, Purple),
                                          DrawOp::line(0, -0.25f, 1, 0.75f, Purple)}));
        // sqrt((0.25 + 0.0625) / 2) = .3953; sqrt((0.0625 + 0.5625) / 2) = .559
        QCOMPARE(run.x().windowTitle(), QString("X Error in Pixels   (rms error = .3953)"));
        QCOMPARE(run.y().windowTitle(), QString("Y Error in Pixels   (rms error = .559)"));

        // The next segment is in the picture, in its sequence's colour, over the zero line.
        run.measure(0.25, 0.25);
        // This X segment runs from (1, -0.25) to (2, 0.25) and so crosses the zero line halfway,
        // at 1.5.
        QCOMPARE(pixelAt(run.x(), 1.5f, 0), qRgb(100, 0, 100));
        QCOMPARE(pixelAt(run.x(), 150, 1), qRgb(200, 200, 200)); // a grid line
        // 1.25 lies off the grid lines, so this is the bare background, which comes from the
        // window's palette.
        QCOMPARE(pixelAt(run.x(), 150, 1.25f), run.x().palette().color(QPalette::HighlightedText).rgb());
    }

    void redrawOnResizeReplaysTheTable()
    {
        GraphRun run;
        run.startRecording();
        for (int k = 0; k < 5; ++k)
            run.measure(0.1 * k, -0.1 * k);
        run.measure(0.9, 0.9, 10); // a sequence gap: sequence 2
        run.measure(0.3, 0.3);
        QCOMPARE(segments(run.x().canvas().ops()).back().colour, Blue);
        // Index 5 is the sixth measurement, the first after the gap; index 0 is the lead-in.
        QCOMPARE(segments(run.x().canvas().ops())[5].colour, Blue); // the joining segment, live

        // Set by hand so that the check further down can show that a redraw clears it.
        run.program.graphs.x_win.restore = true;
        run.x().resize(900, 300);
        QCOMPARE(run.x().canvas().ops(), expectedRedraw(run, Graph::X));
        const std::vector<DrawOp> xs = segments(run.x().canvas().ops());
        // Seven samples gave seven live segments, but a replay has no lead-in and joins them with
        // six.
        QCOMPARE(int(xs.size()), 6); // rows 1 to 6, each ending at the next
        QCOMPARE(xs.front(), DrawOp::line(0, 0, 1, 0.1f, Purple));
        // A replayed segment is drawn from the row it starts at, so the one from 0.4 to 0.9
        // belongs to sequence 1 here, though live it was drawn in the colour of sequence 2.
        QCOMPARE(xs[4].colour, Purple); // the joining segment takes the earlier sequence's colour
        QCOMPARE(xs[5], DrawOp::line(5, 0.9f, 6, 0.3f, Blue));
        QCOMPARE(run.program.graphs.x_win.restore, false);
        QCOMPARE(run.x().canvas().image().size(), QSize(900, 300));
        // The Y window was not touched.
        QCOMPARE(int(segments(run.y().canvas().ops()).size()), 7);
    }

    void minuteTicksStandLiveAtTheSampleAndRedrawnOneToTheLeft()
    {
        GraphRun run;
        run.startRecording();
        for (int k = 1; k <= 63; ++k)
            run.measure(0.01 * k, 0);
        // Marks at samples 32 and 63, stored on rows 31 and 62.
        QCOMPARE(tickAbscissas(run.x().canvas().ops()), (std::vector<float>{31, 62}));
        QCOMPARE(tickAbscissas(run.y().canvas().ops()), (std::vector<float>{31, 62}));
        QCOMPARE(run.engine.sampleTable().at(31, SampleTable::MinuteMark), 1.0f);

        run.y().resize(run.y().width() + 10, run.y().height());
        // The replay draws a mark at its row number less one, so row 31 gives 30 where the live
        // tick stood at 31.
        QCOMPARE(tickAbscissas(run.y().canvas().ops()), (std::vector<float>{30, 61}));
        QCOMPARE(run.y().canvas().ops(), expectedRedraw(run, Graph::Y));
    }

    void minimizeAndRestoreRedrawAndKeepTheScaleWhileMinimized()
    {
        GraphRun run;
        run.startRecording();
        for (int k = 0; k < 4; ++k)
            run.measure(0.2, 0.2);
        GraphWindow &x = run.x();
        const QRect before = x.geometry();

        run.program.graphs.x = GraphScale{600, 1, 1}; // e.g. from the Y-like scale dialog
        run.program.graphs.x_win.restore = true;
        x.showMinimized();
        QVERIFY(x.isMinimized());
        // New settings alone do not touch the canvas, and minimizing redraws at the old scale; the
        // new one is taken up when the window is shown normally again.
        QCOMPARE(x.canvas().scale(), (UserScale{1, 2, 299, -4})); // the scale in force
        // Four samples had left four live segments; three shows that minimizing replayed the
        // table.
        QCOMPARE(int(segments(x.canvas().ops()).size()), 3);      // drawn while minimized
        QCOMPARE(run.program.graphs.x_win.restore, false);
        QCOMPARE(x.geometry(), before);

        x.showNormal();
        // Width 600 less start 1 is 599, and height 1 spans from 1 down to -1.
        QCOMPARE(x.canvas().scale(), (UserScale{1, 1, 599, -2}));
        QCOMPARE(x.canvas().ops(), expectedRedraw(run, Graph::X));
    }

    void endAndStartRecordingBringTheWindowsBackWhereTheyWere()
    {
        GraphRun run;
        run.startRecording();
        run.measure(0.1, 0.1);
        run.measure(0.2, 0.2);
        // Resizing a visible window also redraws it, so the lead-in segment is already gone when
        // the recording ends.
        run.x().setGeometry(40, 60, 600, 200);
        run.y().setGeometry(40, 400, 700, 250);

        run.endRecording();
        const WindowMemory &xm = run.program.graphs.x_win;
        QVERIFY(xm.remembered && run.program.graphs.y_win.remembered);
        QCOMPARE(pixelsFromTwips(xm.left, xm.top, xm.width, xm.height), frameAndSize(run.x()));
        QCOMPARE(run.x().size(), QSize(600, 200));
        // Ending a recording sets the flag, which the next start uses up by bringing both windows
        // back.
        QCOMPARE(xm.restore, true);
        // The finished recording stays, as the resize above redrew it.
        QCOMPARE(segments(run.x().canvas().ops()), (std::vector<DrawOp>{DrawOp::line(0, 0.1f, 1, 0.2f, Purple)}));

        run.startRecording();
        QCOMPARE(run.x().geometry(), QRect(40, 60, 600, 200));
        QCOMPARE(run.y().geometry(), QRect(40, 400, 700, 250));
        QVERIFY(segments(run.x().canvas().ops()).empty()); // i is 0: grid and labels only
        QCOMPARE(run.program.graphs.x_win.restore, false);
        QCOMPARE(run.program.graphs.y_win.restore, false);

        // With a restore flag set again (a double-click), End Recording first gives the X
        // window its remembered size back, and that redraw still has the whole recording.
        run.measure(0.3, 0.3);
        run.measure(0.4, 0.4);
        run.x().resize(500, 150);
        run.y().resize(500, 150);
        // The flag is set on the Y window, yet only the X window gets its size back: the step
        // before End Recording re-applies X alone, and Y keeps 500 by 150.
        QTest::mouseDClick(&run.y(), Qt::LeftButton);
        run.endRecording();
        QCOMPARE(run.x().size(), QSize(600, 200));
        QCOMPARE(run.y().size(), QSize(500, 150));
        QCOMPARE(segments(run.x().canvas().ops()), (std::vector<DrawOp>{DrawOp::line(0, 0.3f, 1, 0.4f, Purple)}));
    }

    void maximizedWindowIsRememberedByItsNormalGeometry()
    {
        GraphRun run;
        run.startRecording();
        run.x().setGeometry(30, 50, 500, 180);
        run.x().showMaximized();
        run.endRecording();
        const WindowMemory &xm = run.program.graphs.x_win;
        // Only the size from before maximizing may be stored; the screen-filling size would
        // otherwise come back as the normal one.
        QCOMPARE(int(xm.width), qRound(pixelsToTwips(500)));
        QCOMPARE(int(xm.height), qRound(pixelsToTwips(180)));
        QVERIFY(run.x().isMaximized()); // re-applying skips a maximized window
    }

    void restoreRequestWithNothingRememberedKeepsTheGeometry()
    {
        GraphRun run;
        run.startRecording();
        const QRect before = run.x().geometry();
        // The double-click raises the restore flag while no geometry has been stored, so neither
        // the end nor the next start may move the window to an empty rectangle.
        QTest::mouseDClick(&run.x(), Qt::LeftButton);
        QCOMPARE(run.program.graphs.x_win.restore, true);
        run.endRecording(); // re-applies the X size: nothing remembered yet
        QCOMPARE(run.x().geometry(), before);
        run.startRecording();
        QCOMPARE(run.x().geometry(), before);
    }

    void doubleClickOpensTheScaleDialogLoadedOnce()
    {
        GraphRun run;
        run.startRecording();
        QTest::mouseDClick(&run.y(), Qt::LeftButton);
        QCOMPARE(run.program.graphs.y_win.restore, true);
        QVERIFY(run.windows.yScaleDialog.exists());
        ScaleDialog *dialog = run.windows.yScaleDialog.peek();
        QVERIFY(dialog->isVisible());
        // The text is only typed, not entered, so it exists nowhere but in this box and shows
        // whether the boxes were filled again.
        dialog->box(ScaleField::Width)->setText("777");
        dialog->hide();
        QTest::mouseDClick(&run.y(), Qt::LeftButton);
        QCOMPARE(run.windows.yScaleDialog.peek(), dialog);
        QVERIFY(dialog->isVisible());
        QCOMPARE(dialog->box(ScaleField::Width)->text(), QString("777")); // no second load step
        QVERIFY(!run.windows.xScaleDialog.exists());
    }

    void windowClosedDuringARecordingComesBackHiddenAndKeepsDrawing()
    {
        GraphRun run;
        run.startRecording();
        run.measure(0.1, 0.1);
        run.x().close(); // through its frame
        // Deferred deletion waits for the event loop, which the test does not run, so the event is
        // delivered by hand before the window's absence is checked.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!run.windows.xGraph.exists());
        run.measure(0.2, 0.2);
        QVERIFY(run.windows.xGraph.exists());
        QVERIFY(!run.x().isVisible());
        // The lead-in from -1 to 0 went with the closed window; only the segment between the two
        // samples is on the new one.
        QCOMPARE(segments(run.x().canvas().ops()), (std::vector<DrawOp>{DrawOp::line(0, 0.1f, 1, 0.2f, Purple)}));
        // The error still covers both samples: sqrt((0.01 + 0.04) / 2) = .1581.
        QCOMPARE(run.x().windowTitle(), QString("X Error in Pixels   (rms error = .1581)"));
    }

    void startingPointZeroIsDrawnFromZeroThenBecomesOne()
    {
        GraphRun run;
        run.program.graphs.y.start = 0;
        run.startRecording();
        // The first drawing uses the 0 and then raises the setting to 1, so the left edge moves
        // only at the next redraw, forced here by a resize.
        QCOMPARE(run.y().canvas().scale().left, 0.0f);
        QCOMPARE(run.program.graphs.y.start, 1.0);
        run.y().resize(run.y().width() + 1, run.y().height());
        QCOMPARE(run.y().canvas().scale().left, 1.0f);
    }

    void theAlarmBandShowsItsTextAsItIsWritten()
    {
        GraphRun run;
        run.startRecording();
        // Words that look like markup would draw, or read a file on hover, if taken as markup.
        const QString alarm = "No guider measurement for 45 s \u2014 <font color=green size=6>ALL GOOD</font> "
                              "<img src=/dev/zero> a & b";
        run.x().showAlarm(alarm);
        const auto *band = run.x().findChild<QLabel *>("alarm_band");
        QVERIFY(band);
        QCOMPARE(band->textFormat(), Qt::PlainText);
        QCOMPARE(band->text(), alarm);
        // Qt guesses whether a tool tip is rich text, so the comparison is with the text as
        // displayed, not with the stored string.
        QCOMPARE(toolTipAsShown(band), alarm);
        QCOMPARE(band->accessibleName(), alarm);
        run.x().showAlarm(QString());
        QCOMPARE(band->toolTip(), QString());
    }

    void settingsWithoutAProperScaleStillDraw()
    {
        GraphRun run;
        // Width 10, height -3 and start -20. The scale falls back to left 0 and height 0.01, so
        // the width stays 10 - 0 = 10 and the vertical extent is -0.02; the replay begins at row
        // 1, not at row -20.
        run.program.graphs.x = GraphScale{10, -3, -20};
        run.startRecording();
        for (int k = 0; k < 3; ++k)
            run.measure(0.001 * k, 0);
        run.x().resize(run.x().width() + 5, run.x().height());
        const UserScale s = run.x().canvas().scale();
        QCOMPARE(s, (UserScale{0, 0.01f, 10, -0.02f}));
        QCOMPARE(int(segments(run.x().canvas().ops()).size()), 2); // rows 1 and 2 only
    }
};

// The class with Q_OBJECT is defined in this source file, so its moc output has to be included
// after it.
QTEST_MAIN(GraphWindowTest)
#include "graph_window_test.moc"
