#pragma once

#include <QApplication>
#include <QTimer>
#include <QWidget>

#include <functional>

namespace velmora::test {

/// Acts on the next modal window once it is up (a modal window blocks the caller, so the
/// action is armed before the call that opens it). Retries until the window appears.
inline void whenModal(std::function<void(QWidget *)> act, int triesLeft = 200)
{
    QTimer::singleShot(0, [act = std::move(act), triesLeft] {
        QWidget *modal = QApplication::activeModalWidget();
        if (modal && modal->isVisible())
            act(modal);
        else if (triesLeft > 0)
            whenModal(act, triesLeft - 1);
    });
}

} // namespace velmora::test
