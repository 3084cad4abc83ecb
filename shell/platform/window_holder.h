#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

#include <functional>

namespace velmora {

/// One window of the program, created on first use.
///
/// Any touch through get() creates the window hidden and runs its load step (the factory
/// does both). close() destroys the window with its controls and drawing; the variables the
/// window works on live elsewhere (in Program) and survive. Every caller goes through the
/// holder and never keeps a raw pointer, so a closed window cannot be touched by mistake.
template <class T>
class WindowHolder {
public:
    using Factory = std::function<T *()>;

    void setFactory(Factory factory) { m_factory = std::move(factory); }

    /// The window, created hidden (with its load step) when it does not exist.
    T *get()
    {
        if (!m_widget) {
            m_widget = m_factory();
            m_widget->setAttribute(Qt::WA_DeleteOnClose);
        }
        return m_widget;
    }

    /// The window if it exists, without creating it.
    T *peek() const { return m_widget; }
    bool exists() const { return !m_widget.isNull(); }

    /// Destroys the window. It vanishes at once; the object goes when control returns to the
    /// event loop, so a window may close itself from one of its own handlers.
    void close()
    {
        if (T *w = m_widget) {
            m_widget = nullptr;
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->hide();
            w->deleteLater();
        }
    }

    /// Shows the window modelessly (creating it first).
    void show()
    {
        T *w = get();
        w->show();
        w->raise();
        w->activateWindow();
    }

    /// Shows the window modally and returns when it has closed.
    int showModal()
    {
        T *w = get();
        if constexpr (std::is_base_of_v<QDialog, T>) {
            return w->exec();
        } else {
            w->setWindowModality(Qt::ApplicationModal);
            w->show();
            QPointer<T> guard = w;
            while (guard && guard->isVisible())
                QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
            return 0;
        }
    }

    /// Hides the window (creating it first, so a closed window comes back loaded and hidden).
    void hide() { get()->hide(); }

private:
    QPointer<T> m_widget;
    Factory m_factory;
};

} // namespace velmora
