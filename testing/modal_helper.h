#pragma once

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QWidget>

#include <utility>

namespace velmora::test {

/// How long a test waits for a modal window it expects.
constexpr int ModalWaitMs = 10000;

namespace detail {

template <class Window, class Act>
void pollForModal(Act act, QDeadlineTimer deadline, int delayMs)
{
    QTimer::singleShot(delayMs, [act, deadline] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->isVisible()) {
            if (deadline.hasExpired())
                qFatal("whenModal: no modal %s came up within %d ms", Window::staticMetaObject.className(),
                       ModalWaitMs);
            pollForModal<Window>(act, deadline, 10);
            return;
        }
        Window *window = qobject_cast<Window *>(modal);
        if (!window)
            qFatal("whenModal: the modal window is a %s, not a %s", modal->metaObject()->className(),
                   Window::staticMetaObject.className());
        act(window);
    });
}

} // namespace detail

/// Acts on the next modal window, of class `Window`, once it is up (a modal window blocks the
/// caller, so the action is armed before the call that opens it). When no modal window comes
/// in time, or one of another class does, the test program fails at once: a test waiting on a
/// dialog that never came must neither hang nor pass.
template <class Window, class Act>
void whenModal(Act act)
{
    detail::pollForModal<Window>(std::move(act), QDeadlineTimer(ModalWaitMs), 0);
}

} // namespace velmora::test
