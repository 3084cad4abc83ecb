#pragma once

#include "ekos_session.h"
#include "link.h"

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QString>
#include <QTimer>

#include <functional>

class QDBusServiceWatcher;

namespace velmora {

/// Where Ekos is and how the link follows it.
struct EkosOptions {
    QString busAddress;          ///< empty: the session bus
    int moduleRetryMs = 2000;    ///< how often to ask again whether the guide module runs
    std::size_t queueBound = 15000;
};

/// The guider link to KStars' Ekos guide module on the session bus (org.kde.kstars at
/// /KStars/Ekos/Guide): each newAxisDelta is one measurement, newStatus its state. It follows
/// the bus name's owner, so KStars may start later, quit or restart; it only listens, never
/// drives Ekos. The decoding and the rules are EkosSession's; this object only moves messages.
class EkosLink : public QObject, public Link {
    Q_OBJECT
public:
    /// `monotonicSeconds` is a steady time source; `arcsecPerPixel` gives the scale Ekos'
    /// arcseconds are turned into pixels with (Setup's arcsec/pixel).
    EkosLink(EkosOptions options, std::function<double()> monotonicSeconds,
             std::function<double()> arcsecPerPixel, QObject *parent = nullptr);
    ~EkosLink() override;

    /// Connects to the bus; fails only when there is no bus to reach. KStars need not run yet.
    OpenResult open() override;
    PollResult poll() override;
    /// Ekos' guide module publishes no temperature: always nothing.
    std::optional<double> temperature() override { return std::nullopt; }
    std::string describe() const override { return "Ekos"; }
    std::string statusText() const override;
    GuiderState guiderState() const override;
    void recordingStarted() override;

    const EkosSession &session() const { return m_session; }

signals:
    /// KStars' bus name got an owner or lost it; the guide module answered or not.
    void presenceChanged();

private slots:
    void onAxisDelta(const QDBusMessage &message);
    void onStatus(const QDBusMessage &message);

private:
    void onOwnerChanged(const QString &newOwner);
    void askGuideModule();
    bool fromKStars(const QDBusMessage &message) const;

    EkosOptions m_options;
    std::function<double()> m_now;
    std::function<double()> m_scale;
    EkosSession m_session;
    QString m_connectionName;
    QDBusConnection m_bus;
    QDBusServiceWatcher *m_watcher = nullptr;
    QString m_owner;   ///< KStars' unique name on the bus, empty when it is not running
    QTimer m_retry;    ///< asks again for a guide module that has not started
    int m_asking = 0;  ///< the status request under way, so an old answer is not taken for a new KStars
    bool m_opened = false;
};

} // namespace velmora
