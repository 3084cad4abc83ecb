// The readouts as a screen reader meets them: on a real display with the desktop's
// accessibility bus running (scripts/run-with-accessibility.sh), so Qt's bridge is active.
#include "readout_box.h"

#include <QAccessible>
#include <QApplication>
#include <QtTest>

#include <vector>

using namespace velmora;

namespace {

struct TextChange {
    QObject *object;
    QString removed, inserted;
    bool operator==(const TextChange &) const = default;
};

std::vector<TextChange> changes;

void recordTextChanges(QAccessibleEvent *event)
{
    if (event->type() == QAccessible::TextUpdated) {
        const auto *update = static_cast<QAccessibleTextUpdateEvent *>(event);
        changes.push_back({event->object(), update->textRemoved(), update->textInserted()});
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

    void aNewTextIsAnnouncedOnce()
    {
        QWidget window;
        auto *box = new ReadoutBox(&window);
        box->setGeometry(0, 0, 100, 26);
        box->setAccessibleName("X rms");
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));

        QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(box);
        QVERIFY(readout);
        QCOMPARE(readout->role(), QAccessible::EditableText);
        QCOMPARE(readout->text(QAccessible::Name), QString("X rms"));

        changes.clear();
        const QAccessible::UpdateHandler previous = QAccessible::installUpdateHandler(recordTextChanges);
        box->setText(".3536");
        box->setText(".3536"); // the same text: nothing to announce
        box->setText(".3541");
        QAccessible::installUpdateHandler(previous);
        QCOMPARE(changes, (std::vector<TextChange>{{box, "", ".3536"}, {box, ".3536", ".3541"}}));
        QCOMPARE(readout->text(QAccessible::Value), QString(".3541"));
        QCOMPARE(readout->textInterface()->text(0, 5), QString(".3541"));
    }
};

QTEST_MAIN(ReadoutAccessibilityTest)
#include "readout_accessibility_test.moc"
