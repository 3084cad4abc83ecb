// Every label's text within the part of its box that shows, in every window, with the
// program's fonts; ctest runs it again on a screen scaled to 125 %.

#include "app_over_fakes.h"
#include "setup_dialog.h"
#include "graph_window.h"
#include "guider_dialog.h"
#include "modal_helper.h"
#include "recovery_prompt.h"
#include "save_prompt.h"
#include "scale_dialog.h"
#include "status_label.h"
#include "twips.h"

#include <QLabel>
#include <QtTest>

#include <algorithm>

using namespace velmora;
using namespace velmora::test;

namespace {

/// The area of a label that its siblings above it leave in view, in its own coordinates.
QRegion visiblePart(const QLabel *label)
{
    QRegion shown(label->rect());
    const QWidget *parent = label->parentWidget();
    if (!parent)
        return shown;
    const QObjectList &siblings = parent->children();
    for (qsizetype k = siblings.indexOf(label) + 1; k < siblings.size(); ++k) {
        const auto *above = qobject_cast<const QWidget *>(siblings[k]);
        if (above && above->isVisibleTo(parent) && !above->isWindow())
            shown -= QRegion(above->geometry().translated(-label->pos()));
    }
    return shown;
}

/// The labels of a window whose text runs out of the part of its box that shows.
QStringList clippedLabels(QWidget *window)
{
    QStringList clipped;
    for (const QLabel *label : window->findChildren<QLabel *>()) {
        // A status line shortens its own text and keeps all of it in its tooltip.
        if (!label->isVisibleTo(window) || label->text().isEmpty() || dynamic_cast<const StatusLabel *>(label))
            continue;
        const QRect area = label->contentsRect();
        const QFontMetrics metrics = label->fontMetrics();
        const int flags = int(label->alignment()) | (label->wordWrap() ? Qt::TextWordWrap : 0);
        const QRect lines = metrics.boundingRect(area, flags, label->text());
        // One line: its ink, where the line puts it (a line's box reaches below any ink, and
        // the box of a label is often just the height of its letters). Wrapped: the lines.
        QRect text = label->wordWrap()
                         ? lines
                         : metrics.tightBoundingRect(label->text()).translated(lines.left(), lines.top() + metrics.ascent());
        text.setLeft(std::max(text.left(), area.left())); // a glyph's overhang to the left is the face's
        const QRegion shown = visiblePart(label);
        if (!area.contains(text) || shown.intersected(text) != QRegion(text))
            clipped << QStringLiteral("%1: \"%2\" needs %3x%4 at (%5,%6), %7 shows %8")
                           .arg(window->windowTitle(), label->text())
                           .arg(text.width())
                           .arg(text.height())
                           .arg(text.x())
                           .arg(text.y())
                           .arg(label->font().family())
                           .arg(QString::number(shown.boundingRect().width()) + "x"
                                + QString::number(shown.boundingRect().height()));
    }
    return clipped;
}

} // namespace

class LabelFitTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { installFontSubstitutes(); } // the fonts the program shows

    void everyLabelOfEveryWindowShowsItsWholeText()
    {
        AppOverFakes run;
        run.makeApp();
        QStringList seen, clipped;
        const auto walk = [&] {
            for (QWidget *window : QApplication::topLevelWidgets()) {
                if (!window->isVisible())
                    continue;
                // The X and Y graphs (and their dialogs) are one class each, told apart by name.
                seen << window->metaObject()->className() + QStringLiteral(" ") + window->objectName();
                clipped << clippedLabels(window);
            }
        };
        // A journal a killed run left, so the recovery offer comes up too.
        QFile journal(run.folder.filePath("journal-2026-12-15-201500.txt"));
        QVERIFY(journal.open(QIODevice::WriteOnly));
        journal.write(" .125 -.5  1 \r\n");
        journal.close();
        whenModal<StartupPrompt>([&](StartupPrompt *prompt) {
            walk();
            prompt->continueButton()->click();
            whenModal<RecoveryPrompt>([&](RecoveryPrompt *recovery) {
                walk();
                recovery->discardButton()->click();
            });
        });
        QVERIFY(run.app->start());
        ProgramWindows &windows = run.app->windows();
        run.form().startRecording();
        run.clock.now += 2;
        run.link->add(0.1, 0.1);
        run.form().tick();
        windows.graphs.xGraph.get()->openScaleDialog();
        windows.graphs.yGraph.get()->openScaleDialog();
        walk(); // the main window, both graphs, both scale dialogs
        windows.graphs.xScaleDialog.close();
        windows.graphs.yScaleDialog.close();
        whenModal<SetupDialog>([&](SetupDialog *setup) {
            walk();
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

        seen.removeDuplicates();
        QCOMPARE(seen.size(), 10);
        QVERIFY2(clipped.isEmpty(), qPrintable("\n" + clipped.join("\n")));
    }
};

QTEST_MAIN(LabelFitTest)
#include "label_fit_test.moc"
