/*
 * Follows the owner of KStars' bus name and passes that owner's guiding signals and status replies
 * to the session, which decodes and queues them. open() subscribes first, then sends the current
 * owner through onOwnerChanged(), the same path later changes take. A new owner is asked for the
 * guide module's status, and asked again after a pause when the request fails. Signals, replies
 * and the retry timer all arrive through Qt's event loop, while poll() only takes what the session
 * already holds.
 */
#include "ekos_link.h"

#include <QDBusArgument>
#include <QDBusConnectionInterface>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusServiceWatcher>
#include <QDBusVariant>

#include <atomic>

namespace velmora {

namespace {

const QString Service = QStringLiteral("org.kde.kstars");
const QString GuidePath = QStringLiteral("/KStars/Ekos/Guide");
const QString GuideInterface = QStringLiteral("org.kde.kstars.Ekos.Guide");

BusValue fromArgument(const QDBusArgument &argument);

/// A message argument as the decoding sees it.
BusValue fromVariant(const QVariant &value)
{
    // Qt hands over a structure as an undecoded QDBusArgument and a D-Bus variant as a
    // QDBusVariant, so both are unwrapped before the plain types are looked at. A status property
    // of shape (i) passes through both: variant, then structure, then one Int32.
    if (value.userType() == qMetaTypeId<QDBusArgument>())
        return fromArgument(value.value<QDBusArgument>());
    if (value.userType() == qMetaTypeId<QDBusVariant>())
        return fromVariant(value.value<QDBusVariant>().variant());
    switch (value.typeId()) {
    case QMetaType::Double: return BusValue::real(value.toDouble());
    case QMetaType::Int: return BusValue::int32(value.toInt());
    default: return BusValue::other(value.typeName() ? value.typeName() : "?");
    }
}

BusValue fromArgument(const QDBusArgument &argument)
{
    const QString signature = argument.currentSignature();
    if (argument.currentType() != QDBusArgument::StructureType)
        return BusValue::other(signature.toStdString());
    std::vector<BusValue> fields;
    argument.beginStructure();
    // The cap bounds the work on a huge structure. Decoding accepts only one-field structures, so
    // cutting one off at 16 fields changes no outcome.
    while (!argument.atEnd() && fields.size() < 16) {
        if (argument.currentType() != QDBusArgument::BasicType) {
            fields.push_back(BusValue::other(argument.currentSignature().toStdString()));
            break; // nested containers are not Ekos' shapes
        }
        // asVariant() also moves the argument on to the next field, which is what lets the loop
        // end.
        fields.push_back(fromVariant(argument.asVariant()));
    }
    argument.endStructure();
    return BusValue::structure(std::move(fields));
}

std::vector<BusValue> argumentsOf(const QDBusMessage &message)
{
    std::vector<BusValue> out;
    for (const QVariant &value : message.arguments())
        out.push_back(fromVariant(value));
    return out;
}

QString uniqueConnectionName()
{
    // Qt keeps bus connections by name for the whole process, so two links with the same name
    // would share one connection. The first link gets velmora-ekos-1.
    static std::atomic<int> next{0};
    return QStringLiteral("velmora-ekos-%1").arg(++next);
}

} // namespace

// The order of the members matters: m_options is built before m_session reads its bound, and
// m_connectionName before m_bus. Nothing is connected under that name yet, so m_bus is only a
// placeholder until open() assigns it.
EkosLink::EkosLink(EkosOptions options, std::function<double()> monotonicSeconds,
                   std::function<double()> arcsecPerPixel, QObject *parent)
    : QObject(parent), m_options(std::move(options)), m_now(std::move(monotonicSeconds)),
      m_scale(std::move(arcsecPerPixel)), m_session(m_options.queueBound),
      m_connectionName(uniqueConnectionName()), m_bus(m_connectionName)
{
    m_retry.setSingleShot(true);
    connect(&m_retry, &QTimer::timeout, this, &EkosLink::askGuideModule);
}

EkosLink::~EkosLink()
{
    // Only a connection made for a given address belongs to this link. The session bus connection
    // is shared by the whole process and must stay open.
    if (m_opened && !m_options.busAddress.isEmpty())
        QDBusConnection::disconnectFromBus(m_connectionName);
}

OpenResult EkosLink::open()
{
    if (m_opened)
        return OpenResult::ok();
    m_bus = m_options.busAddress.isEmpty() ? QDBusConnection::sessionBus()
                                           : QDBusConnection::connectToBus(m_options.busAddress, m_connectionName);
    if (!m_bus.isConnected()) {
        const QString why = m_bus.lastError().message();
        return OpenResult::failed("Cannot reach the session bus, where Ekos publishes its guiding"
                                  + (why.isEmpty() ? std::string() : ": " + why.toStdString())
                                  + ". Start Velmora inside your desktop session, then try again.");
    }
    // Signals from any sender on Ekos' path; fromKStars() keeps only the current owner's.
    m_bus.connect(QString(), GuidePath, GuideInterface, QStringLiteral("newAxisDelta"), this,
                  SLOT(onAxisDelta(QDBusMessage)));
    m_bus.connect(QString(), GuidePath, GuideInterface, QStringLiteral("newStatus"), this,
                  SLOT(onStatus(QDBusMessage)));
    m_watcher = new QDBusServiceWatcher(Service, m_bus, QDBusServiceWatcher::WatchForOwnerChange, this);
    connect(m_watcher, &QDBusServiceWatcher::serviceOwnerChanged, this,
            [this](const QString &, const QString &, const QString &newOwner) { onOwnerChanged(newOwner); });
    m_opened = true;
    // The owner is asked for only after the watcher is in place, so a KStars that starts in
    // between is not missed. If both report it, onOwnerChanged() ignores the repeat.
    const QDBusReply<QString> owner = m_bus.interface()->serviceOwner(Service);
    onOwnerChanged(owner.isValid() ? owner.value() : QString());
    return OpenResult::ok();
}

void EkosLink::onOwnerChanged(const QString &newOwner)
{
    // A repeated owner must not reset the session's state and its start time. When open() finds no
    // KStars, both names are empty and this returns without emitting presenceChanged().
    if (newOwner == m_owner && m_session.kstarsRunning() == !newOwner.isEmpty())
        return;
    m_owner = newOwner;
    m_retry.stop();
    m_session.kstarsRunning(!newOwner.isEmpty(), m_now());
    if (!newOwner.isEmpty())
        askGuideModule();
    emit presenceChanged();
}

void EkosLink::askGuideModule()
{
    // The module's presence is optional: both "unknown" and "not started" go on to ask. A frame or
    // status that arrived during the retry pause has set it to true, which ends the asking.
    if (m_owner.isEmpty() || m_session.guideModuleStarted() == true)
        return;
    // The call goes to the owner's unique name, not the service name, so a KStars that takes over
    // the name meanwhile cannot answer in its place.
    QDBusMessage get = QDBusMessage::createMethodCall(m_owner, GuidePath, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                      QStringLiteral("Get"));
    get << GuideInterface << QStringLiteral("status");
    const int asking = ++m_asking;
    // After 5000 ms without an answer the call finishes with an error and takes the retry path
    // below. The watcher is a child of this link, so the callback cannot run once the link is
    // destroyed.
    auto *call = new QDBusPendingCallWatcher(m_bus.asyncCall(get, 5000), this);
    connect(call, &QDBusPendingCallWatcher::finished, this, [this, asking](QDBusPendingCallWatcher *done) {
        done->deleteLater();
        // Both tests are needed: a new owner's request raises m_asking, but a KStars that quits
        // with no successor only leaves m_owner empty.
        if (asking != m_asking || m_owner.isEmpty())
            return; // an answer for a KStars that has gone since
        const QDBusMessage reply = done->reply();
        if (reply.type() == QDBusMessage::ReplyMessage) {
            m_session.status(argumentsOf(reply), m_now());
        } else {
            m_session.guideModule(false, m_now());
            m_retry.start(m_options.moduleRetryMs);
        }
        emit presenceChanged();
    });
}

bool EkosLink::fromKStars(const QDBusMessage &message) const
{
    // A signal carries its sender's unique name, of the form ":1.42", so it is compared with
    // m_owner and not with the service name.
    return !m_owner.isEmpty() && message.service() == m_owner;
}

void EkosLink::onAxisDelta(const QDBusMessage &message)
{
    if (fromKStars(message))
        m_session.axisDelta(argumentsOf(message), m_now());
}

void EkosLink::onStatus(const QDBusMessage &message)
{
    if (fromKStars(message))
        m_session.status(argumentsOf(message), m_now());
}

// The scale is read at each poll, not when a frame arrives, so a change in Setup also applies to
// frames already waiting.
PollResult EkosLink::poll() { return m_session.poll(m_scale()); }

std::string EkosLink::statusText() const
{
    if (!m_opened)
        return {};
    return "Ekos: " + m_session.statusText(m_scale());
}

GuiderState EkosLink::guiderState() const { return m_session.guiderState(m_now()); }

void EkosLink::recordingStarted() { m_session.recordingStarted(); }

} // namespace velmora
