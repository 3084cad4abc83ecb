#pragma once

#include "desktop_notifier.h"

#include <QObject>

#include <optional>
#include <utility>

namespace velmora {

/// The freedesktop notification service over the session's D-Bus, as KDE and GNOME programs
/// use it. Calls never wait: when no such service runs, nothing is shown and nothing is said.
/// The body is text, never markup: for a service that reads markup in it (or does not say
/// whether it does), it goes escaped, so the guider's words show as they came.
class DBusNotifier : public QObject, public DesktopNotifier {
public:
    explicit DBusNotifier(QObject *parent = nullptr) : QObject(parent) {}
    void show(const QString &summary, const QString &body) override;
    void withdraw() override;

    /// The service's id of the notification shown; 0 when none.
    uint shownId() const { return m_id; }

private:
    void notify(const QString &summary, const QString &body, bool escape);

    enum class Markup { Unknown, Asking, Read, NotRead };
    Markup m_markup = Markup::Unknown; ///< whether the service reads markup in a body
    std::optional<std::pair<QString, QString>> m_waiting; ///< shown once the service has said
    uint m_id = 0;
    bool m_pending = false;         ///< a Notify call has not been answered yet
    bool m_withdrawPending = false; ///< taken back before the service gave its id
};

} // namespace velmora
