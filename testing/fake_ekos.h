#pragma once

#include <QDBusArgument>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QVariantList>

#include <memory>

namespace velmora::test {

/// Ekos' guide module as KStars exports it: the status property.
class FakeGuideModule : public QObject {
    Q_OBJECT
    Q_CLASSINFO("D-Bus Interface", "org.kde.kstars.Ekos.Guide")
    Q_PROPERTY(int status READ status)
public:
    int status() const { return state; }
    int state = 12; // guiding
};

/// A KStars on the bus at `address`, on a connection of its own: it may start, start Ekos'
/// guide module, send frames and states as Ekos does, and quit.
class FakeKStars {
public:
    explicit FakeKStars(QString address) : m_address(std::move(address)) {}
    ~FakeKStars() { quit(); }
    FakeKStars(const FakeKStars &) = delete;
    FakeKStars &operator=(const FakeKStars &) = delete;

    bool start(bool guideModule = true)
    {
        static int runs = 0;
        m_name = QStringLiteral("fake-kstars-%1").arg(++runs);
        m_bus = std::make_unique<QDBusConnection>(QDBusConnection::connectToBus(m_address, m_name));
        if (guideModule && !startGuideModule())
            return false;
        return m_bus->registerService(QStringLiteral("org.kde.kstars"));
    }
    bool startGuideModule()
    {
        return m_bus->registerObject(QStringLiteral("/KStars/Ekos/Guide"), &m_module,
                                     QDBusConnection::ExportAllProperties);
    }
    void quit()
    {
        if (!m_bus)
            return;
        m_bus->unregisterService(QStringLiteral("org.kde.kstars"));
        m_bus.reset();
        QDBusConnection::disconnectFromBus(m_name);
    }

    bool frame(double ra, double de) { return send("newAxisDelta", {ra, de}); }
    bool state(int value)
    {
        m_module.state = value;
        QDBusArgument status; // Ekos marshals its enum as a one-int struct
        status.beginStructure();
        status << value;
        status.endStructure();
        return send("newStatus", {QVariant::fromValue(status)});
    }
    bool send(const char *signal, const QVariantList &arguments)
    {
        QDBusMessage message = QDBusMessage::createSignal(QStringLiteral("/KStars/Ekos/Guide"),
                                                          QStringLiteral("org.kde.kstars.Ekos.Guide"),
                                                          QString::fromLatin1(signal));
        message.setArguments(arguments);
        return m_bus && m_bus->send(message);
    }

private:
    QString m_address;
    QString m_name;
    std::unique_ptr<QDBusConnection> m_bus;
    FakeGuideModule m_module;
};

} // namespace velmora::test
