#include "dbus_notifier.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QVariantMap>

namespace velmora {

namespace {
const char *const Service = "org.freedesktop.Notifications";
const char *const Path = "/org/freedesktop/Notifications";
const char *const Interface = "org.freedesktop.Notifications";

QDBusMessage call(const char *method)
{
    QDBusMessage message = QDBusMessage::createMethodCall(Service, Path, Interface, method);
    message.setAutoStartService(false); // only a service that already runs
    return message;
}
} // namespace

void DBusNotifier::show(const QString &summary, const QString &body)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    if (m_markup == Markup::Read || m_markup == Markup::NotRead) {
        notify(summary, body, m_markup == Markup::Read);
        return;
    }
    // First ask whether the service reads markup; the latest text waits for the answer.
    m_waiting.emplace(summary, body);
    if (m_markup == Markup::Asking)
        return;
    m_markup = Markup::Asking;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(call("GetCapabilities")), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<QStringList> reply = *w;
        w->deleteLater();
        // Without an answer (no service yet, or one that does not say) it is asked again
        // next time, and the body goes escaped: shown as markup it could draw or load things.
        const bool answered = !reply.isError();
        const bool markup = !answered || reply.value().contains(QStringLiteral("body-markup"));
        m_markup = !answered ? Markup::Unknown : markup ? Markup::Read : Markup::NotRead;
        if (!m_waiting)
            return;
        const auto [summary, body] = std::move(*m_waiting);
        m_waiting.reset();
        notify(summary, body, markup);
    });
}

void DBusNotifier::notify(const QString &summary, const QString &body, bool escape)
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    QDBusMessage notify = call("Notify");
    // Critical urgency: it stays until taken back, as an alarm should.
    const QVariantMap hints{{QStringLiteral("urgency"), QVariant::fromValue(uchar(2))},
                            {QStringLiteral("category"), QStringLiteral("device.error")}};
    notify << QStringLiteral("Velmora") << m_id << QStringLiteral("velmora") << summary
           << (escape ? body.toHtmlEscaped() : body) << QStringList() << hints << -1;
    m_pending = true;
    m_withdrawPending = false;
    auto *watcher = new QDBusPendingCallWatcher(bus.asyncCall(notify), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher *w) {
        const QDBusPendingReply<uint> reply = *w;
        m_pending = false;
        if (!reply.isError())
            m_id = reply.value();
        w->deleteLater();
        if (m_withdrawPending)
            withdraw();
    });
}

void DBusNotifier::withdraw()
{
    m_waiting.reset();
    m_withdrawPending = m_pending;
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (m_id == 0 || !bus.isConnected())
        return;
    m_withdrawPending = false;
    QDBusMessage close = call("CloseNotification");
    close << m_id;
    bus.asyncCall(close);
    m_id = 0;
}

std::unique_ptr<DesktopNotifier> makeDesktopNotifier() { return std::make_unique<DBusNotifier>(); }

} // namespace velmora
