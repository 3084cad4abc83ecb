#pragma once

#include "desktop_notifier.h"

#include <memory>

class QSystemTrayIcon;

namespace velmora {

/// The notification as a message of the program's icon in the system tray (Windows shows it
/// as a toast). The icon is there only while a notification is shown.
class TrayNotifier : public DesktopNotifier {
public:
    TrayNotifier();
    ~TrayNotifier() override;
    void show(const QString &summary, const QString &body) override;
    void withdraw() override;

private:
    std::unique_ptr<QSystemTrayIcon> m_icon;
};

} // namespace velmora
