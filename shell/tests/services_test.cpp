/*
 * Tests the Qt clock, the program path helper and the window holder. The clocks read a time the
 * test moves by hand, through a lambda that captures it by reference, while the holder tests use
 * real widgets and need the event loop to run.
 */
#include "services_qt.h"
#include "window_holder.h"

#include <QtTest>

using namespace velmora;

class ServicesTest : public QObject {
    Q_OBJECT

private slots:
    void clockKeepsCountingPastMidnight()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(23, 59, 0));
        QtClock clock([&now] { return now.toMSecsSinceEpoch(); });
        QCOMPARE(clock.seconds(), float(23 * 3600 + 59 * 60));
        now = now.addSecs(120);
        // The day change must not wrap to 60: 86340 s plus 120 s gives 86460.
        QCOMPARE(clock.seconds(), float(86400 + 60));
    }

    void steadyClockIgnoresAChangeOfTheSystemTime()
    {
        QDateTime now(QDate(2026, 12, 15), QTime(18, 0, 0));
        QtClock clock([&now] { return now.toMSecsSinceEpoch(); });
        const double before = clock.steadySeconds();
        now = now.addSecs(-3600); // a time sync sets the clock back an hour
        QCOMPARE(clock.seconds(), float(17 * 3600));
        const double after = clock.steadySeconds();
        QVERIFY(after >= before);
        // The steady clock may advance by the real time the test takes, so the check allows a
        // margin instead of demanding equality.
        QVERIFY(after - before < 60);
    }

    void programPathUsesThePlatformSeparator()
    {
        QCOMPARE(programPath("/opt/velmora", "config.txt"), QString("/opt/velmora") + QDir::separator() + "config.txt");
    }

    void holderCreatesOnFirstTouchAndClosingDestroys()
    {
        WindowHolder<QWidget> holder;
        int created = 0;
        holder.setFactory([&created] {
            ++created;
            return new QWidget;
        });
        QVERIFY(!holder.exists());
        holder.hide(); // a touch creates the window, hidden
        QVERIFY(holder.exists());
        QVERIFY(!holder.peek()->isVisible());
        holder.show();
        QVERIFY(holder.peek()->isVisible());
        QPointer<QWidget> old = holder.peek();
        holder.close();
        QVERIFY(!holder.exists());
        QVERIFY(!old->isVisible());
        // close() hides and releases the window at once, but the widget is deleted later, so the
        // check waits while events are processed.
        QTRY_VERIFY(old.isNull());
        holder.get();
        QCOMPARE(created, 2);
        holder.get()->close(); // closing through the frame destroys it too
        QTRY_VERIFY(!holder.exists());
        holder.destroy();
    }
};

QTEST_MAIN(ServicesTest)
#include "services_test.moc"
