// The readouts as a screen reader meets them: on a real display with the desktop's
// accessibility bus running (scripts/run-with-accessibility.sh), so Qt's bridge is active.
#include "app_over_fakes.h"

#include <QAccessible>
#include <QApplication>
#include <QLineEdit>
#include <QtTest>

#include <vector>

using namespace velmora;
using namespace velmora::test;

namespace {

/// A change of a readout's text as the bridge hears of it.
struct TextChange {
    QObject *object;
    QAccessible::Event type;
    QString text; // what was inserted (for an update, the new text)
    bool operator==(const TextChange &) const = default;
};

std::vector<TextChange> changes;

void recordTextChanges(QAccessibleEvent *event)
{
    switch (event->type()) {
    case QAccessible::TextInserted:
        changes.push_back({event->object(), event->type(), static_cast<QAccessibleTextInsertEvent *>(event)->textInserted()});
        break;
    case QAccessible::TextRemoved:
        changes.push_back({event->object(), event->type(), QString()});
        break;
    case QAccessible::TextUpdated:
        changes.push_back({event->object(), event->type(), static_cast<QAccessibleTextUpdateEvent *>(event)->textInserted()});
        break;
    default:
        break;
    }
}

} // namespace

class ReadoutAccessibilityTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        // The bridge turns on once it has found the accessibility bus.
        QTRY_VERIFY2_WITH_TIMEOUT(QAccessible::isActive(), "no accessibility bus: run through run-with-accessibility.sh",
                                  10000);
    }

    void aNewNumberIsAnnouncedOnce()
    {
        AppOverFakes run;
        run.makeApp();
        QVERIFY(run.start());
        QLineEdit *box = run.form().box(Box::XError);
        QVERIFY(QTest::qWaitForWindowExposed(&run.form()));

        QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(box);
        QVERIFY(readout);
        QCOMPARE(readout->role(), QAccessible::EditableText);
        QCOMPARE(readout->text(QAccessible::Name), QString("X Guider Error"));

        run.form().startRecording();
        changes.clear();
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordTextChanges);
        const auto measure = [&run](double x) {
            run.clock.now += 2;
            run.link->add(x, 0.1);
            run.form().tick();
        };
        measure(0.25);
        run.form().tick(); // no new measurement: the same text, nothing to announce
        measure(0.5);
        QAccessible::installUpdateHandler(previous);
        std::vector<TextChange> ofTheBox;
        std::copy_if(changes.begin(), changes.end(), std::back_inserter(ofTheBox),
                     [box](const TextChange &c) { return c.object == box; });
        QCOMPARE(ofTheBox, (std::vector<TextChange>{{box, QAccessible::TextInserted, ".25"},
                                                     {box, QAccessible::TextUpdated, ".5"}}));
        QCOMPARE(readout->text(QAccessible::Value), QString(".5"));
        QCOMPARE(readout->textInterface()->text(0, 2), QString(".5"));
    }
};

QTEST_MAIN(ReadoutAccessibilityTest)
#include "readout_accessibility_test.moc"
