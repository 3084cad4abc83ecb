#include "window_places.h"

#include <QEvent>
#include <QGuiApplication>
#include <QScreen>
#include <QSettings>
#include <QWidget>

namespace velmora {

namespace {

const char *const PlaceName = "velmoraPlaceName";
const char *const HeightBeforeGrowing = "velmoraHeightBeforeGrowing";

/// True when enough of the frame's top (its title bar) lies on some screen to grab it.
bool reachable(const QRect &frame)
{
    const QRect titleBar(frame.left(), frame.top(), frame.width(), 24);
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect seen = titleBar.intersected(screen->availableGeometry());
        if (seen.width() >= 48 && seen.height() >= 8)
            return true;
    }
    return false;
}

} // namespace

void WindowPlaces::rememberIn(QSettings *preferences) { m_preferences = preferences; }

void WindowPlaces::setHeightBeforeGrowing(QWidget &window, int height)
{
    window.setProperty(HeightBeforeGrowing, height);
}

QString WindowPlaces::screenLayout()
{
    QStringList screens;
    for (const QScreen *screen : QGuiApplication::screens()) {
        const QRect g = screen->geometry();
        screens << QStringLiteral("%1x%2+%3+%4").arg(g.width()).arg(g.height()).arg(g.x()).arg(g.y());
    }
    return screens.join('_');
}

QString WindowPlaces::key(const QString &name) const
{
    return QStringLiteral("windowPlaces/%1/%2").arg(screenLayout(), name);
}

void WindowPlaces::place(QWidget &window, const QString &name)
{
    window.setProperty(PlaceName, name);
    window.removeEventFilter(this);
    window.installEventFilter(this);
    if (!m_preferences)
        return;
    const QVariant kept = m_preferences->value(key(name));
    if (!kept.isValid())
        return;
    // The frame's top-left corner and the client area's size, as the window was left; the
    // window manager adds its frame around the client area.
    const QRect frame = kept.toRect();
    if (frame.isEmpty() || !reachable(frame))
        return;
    window.move(frame.topLeft());
    if (window.minimumSize() != window.maximumSize())
        window.resize(frame.size().expandedTo(window.minimumSize()).boundedTo(window.maximumSize()));
}

void WindowPlaces::keep(QWidget &window)
{
    if (!m_preferences || !window.isVisible() || (window.windowState() & (Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen)))
        return;
    const QString name = window.property(PlaceName).toString();
    if (name.isEmpty())
        return;
    // The frame's top-left corner with the client area's size: what place() puts back.
    QSize size = window.size();
    if (const int personsHeight = window.property(HeightBeforeGrowing).toInt())
        size.setHeight(personsHeight);
    const QRect frame(window.frameGeometry().topLeft(), size);
    if (m_preferences->value(key(name)).toRect() != frame)
        m_preferences->setValue(key(name), frame);
}

bool WindowPlaces::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::Move || event->type() == QEvent::Resize)
        if (auto *window = qobject_cast<QWidget *>(watched); window && window->isWindow())
            keep(*window);
    return QObject::eventFilter(watched, event);
}

} // namespace velmora
