// Desktop notifications through a notification service of our own on a private session bus.

#include "dbus_notifier.h"
#include "private_bus.h"

#include <QCoreApplication>
#include <QDBusConnection>
#include <QDBusContext>
#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QVariantMap>
#include <QtTest>

using namespace velmora;

namespace {

// Points at the bus on main's stack. It is set before the tests run and stays valid until they
// have finished.
test::PrivateBus *bus = nullptr;

/// The notification service as a desktop runs it, keeping every call.
class FakeNotificationService : public QObject, protected QDBusContext {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.freedesktop.Notifications")
public:
    QStringList calls;
    QVariantMap lastHints;
    QString lastBody;
    QStringList capabilities{"body", "body-markup"}; // as KDE's and GNOME's
    bool saysCapabilities = true;                     // false: an old service without the method

public slots:
    // ExportAllSlots publishes the slots as D-Bus methods, so their names and parameter types form
    // the interface the notifier calls. Changing a type here changes the method's signature.
    QStringList GetCapabilities()
    {
        // sendErrorReply answers the call itself, so the list returned below is not sent and the
        // caller sees only the error.
        if (!saysCapabilities)
            sendErrorReply(QDBusError::UnknownMethod, "no GetCapabilities here");
        return capabilities;
    }
    uint Notify(const QString &app, uint replacesId, const QString &icon, const QString &summary,
                const QString &body, const QStringList &actions, const QVariantMap &hints, int timeout)
    {
        Q_UNUSED(icon);
        Q_UNUSED(actions);
        calls << QStringLiteral("notify %1 replaces %2: %3 / %4 (%5)").arg(app).arg(replacesId).arg(summary, body).arg(timeout);
        lastHints = hints;
        lastBody = body;
        // A fixed id other than 0, the value shownId() has while nothing is shown. Seeing 7 there
        // proves that the reply has come back.
        return 7;
    }
    void CloseNotification(uint id) { calls << QStringLiteral("close %1").arg(id); }
};

} // namespace

class DesktopNotifierTest : public QObject {
    Q_OBJECT

private slots:
    // When initTestCase fails, Qt Test runs none of the test functions, so a bus that did not
    // start is reported once with its reason.
    void initTestCase() { QVERIFY2(bus->whyNot.isEmpty(), qPrintable(bus->whyNot)); }

    void withoutAServiceNothingHappens()
    {
        DBusNotifier notifier;
        notifier.show("Guiding has stopped", "No guider measurement for 31 s");
        // A fixed wait, because 0 is also the id before the answer arrives: QTRY_COMPARE would
        // pass at once without having tested the error reply.
        QTest::qWait(300); // the call is answered with an error, quietly
        QCOMPARE(notifier.shownId(), 0u);
        notifier.withdraw();
    }

    void theBodyIsTextWhateverTheServiceReads_data()
    {
        QTest::addColumn<bool>("says");
        QTest::addColumn<QStringList>("capabilities");
        QTest::addColumn<bool>("escaped");
        QTest::newRow("reads markup") << true << QStringList{"body", "body-markup"} << true;
        QTest::newRow("reads text") << true << QStringList{"body"} << false;
        // The list in this row is never delivered, as the service answers with an error. Without
        // an answer the body has to be escaped, just as for a service that reads markup.
        QTest::newRow("does not say") << false << QStringList{} << true;
    }

    void theBodyIsTextWhateverTheServiceReads()
    {
        QFETCH(bool, says);
        QFETCH(QStringList, capabilities);
        QFETCH(bool, escaped);
        QDBusConnection desktop = QDBusConnection::connectToBus(bus->address, "desktop");
        FakeNotificationService service;
        service.saysCapabilities = says;
        service.capabilities = capabilities;
        // The object is registered before the service name, so whoever finds the name also finds
        // the object behind it.
        QVERIFY(desktop.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService("org.freedesktop.Notifications"));

        // What a PHD2 Alert may carry: markup that would draw, or read a file, if it were read.
        const QString alert = "it says \"<font size=6>ALL GOOD</font> <img src=/dev/zero> a & b\"";
        DBusNotifier notifier;
        notifier.show("Guiding has stopped", alert);
        // The service lives in this same thread and can answer only while the event loop runs,
        // which QTRY_COMPARE does between its attempts.
        QTRY_COMPARE(notifier.shownId(), 7u);
        QCOMPARE(service.lastBody, escaped ? "it says &quot;&lt;font size=6&gt;ALL GOOD&lt;/font&gt; "
                                             "&lt;img src=/dev/zero&gt; a &amp; b&quot;"
                                           : alert);
        notifier.show("Guiding has stopped", "a < b"); // shown at once, the answer kept or asked again
        // The id is already 7 from the first notification, so the wait has to count calls to know
        // that the second one arrived.
        QTRY_COMPARE(service.calls.size(), qsizetype(2));
        QCOMPARE(service.lastBody, escaped ? "a &lt; b" : "a < b");
        notifier.withdraw();

        // The next data row registers a new service under the same path, name and connection name,
        // so all three are given back here.
        desktop.unregisterObject("/org/freedesktop/Notifications");
        desktop.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("desktop");
    }

    void showsChangesAndTakesBackOneNotification()
    {
        QDBusConnection desktop = QDBusConnection::connectToBus(bus->address, "desktop");
        QVERIFY(desktop.isConnected());
        FakeNotificationService service;
        QVERIFY(desktop.registerObject("/org/freedesktop/Notifications", &service, QDBusConnection::ExportAllSlots));
        QVERIFY(desktop.registerService("org.freedesktop.Notifications"));

        DBusNotifier notifier;
        notifier.show("Guiding has stopped", "No guider measurement for 31 s");
        // The id has to be known before the next show(), since it is what that call passes as the
        // notification to replace.
        QTRY_COMPARE(notifier.shownId(), 7u);
        notifier.show("Guiding has stopped", "No guider measurement for 61 s");
        QTRY_COMPARE(service.calls.size(), qsizetype(2));
        notifier.withdraw();
        QTRY_COMPARE(service.calls.size(), qsizetype(3));
        // "replaces 0" asks for a new notification and "replaces 7" changes the one on screen, so
        // a single close is enough. The timeout of -1 leaves the duration to the service.
        QCOMPARE(service.calls, (QStringList{
                                    "notify Velmora replaces 0: Guiding has stopped / No guider measurement for 31 s (-1)",
                                    "notify Velmora replaces 7: Guiding has stopped / No guider measurement for 61 s (-1)",
                                    "close 7"}));
        QCOMPARE(service.lastHints.value("urgency").toInt(), 2); // critical: it stays until taken back

        desktop.unregisterService("org.freedesktop.Notifications");
        QDBusConnection::disconnectFromBus("desktop");
    }
};

// Written out instead of using a QTEST macro because the bus must exist before the application
// object. Destruction runs in reverse, so the bus also outlasts the test and the application.
int main(int argc, char *argv[])
{
    test::PrivateBus privateBus; // before anything asks for the session bus
    bus = &privateBus;
    QCoreApplication app(argc, argv);
    DesktopNotifierTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "desktop_notifier_test.moc"
