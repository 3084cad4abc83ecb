#include "tray_notifier.h"

#include <QApplication>
#include <QSystemTrayIcon>

namespace velmora {

TrayNotifier::TrayNotifier() = default;

TrayNotifier::~TrayNotifier() = default;

void TrayNotifier::show(const QString &summary, const QString &body)
{
    // Without a tray (some Wine desktops) nothing is shown and nothing is said, as on Linux
    // without a notification service.
    if (!QSystemTrayIcon::isSystemTrayAvailable())
        return;
    if (!m_icon) {
        m_icon = std::make_unique<QSystemTrayIcon>(QApplication::windowIcon());
        m_icon->setToolTip(QStringLiteral("Velmora"));
    }
    m_icon->show();
    m_icon->showMessage(summary, body, QSystemTrayIcon::Critical, 0);
}

void TrayNotifier::withdraw()
{
    if (m_icon)
        m_icon->hide(); // takes its message away with it
}

std::unique_ptr<DesktopNotifier> makeDesktopNotifier() { return std::make_unique<TrayNotifier>(); }

} // namespace velmora
