#pragma once

#include <QString>

#include <memory>

namespace velmora {

/// A desktop notification that the program keeps up to date: shown, changed, taken back.
class DesktopNotifier {
public:
    virtual ~DesktopNotifier() = default;
    /// Shows the notification, or changes the one already shown.
    virtual void show(const QString &summary, const QString &body) = 0;
    /// Takes the notification back, if one is shown.
    virtual void withdraw() = 0;
};

/// The desktop's own notifications: the freedesktop service over D-Bus on Linux, the system
/// tray's messages on Windows.
std::unique_ptr<DesktopNotifier> makeDesktopNotifier();

} // namespace velmora
