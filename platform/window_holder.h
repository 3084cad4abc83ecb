#pragma once

#include <QCoreApplication>
#include <QDialog>
#include <QEventLoop>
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
/// Only get() and peek() need the window's class to be complete, so any file may close,
/// hide or show a window without including its header.
template <class T>
class WindowHolder {
public:
    /// Creates the window (a T) hidden and runs its load step.
    using Factory = std::function<QWidget *()>;

    void setFactory(Factory factory) { m_factory = std::move(factory); }

    /// The window, created hidden (with its load step) when it does not exist.
    T *get() { return static_cast<T *>(ensure()); }

    /// The window if it exists, without creating it.
    T *peek() const { return static_cast<T *>(m_widget.data()); }
    bool exists() const { return !m_widget.isNull(); }

    /// Destroys the window. It vanishes at once; the object goes when control returns to the
    /// event loop, so a window may close itself from one of its own handlers.
    void close()
    {
        if (QWidget *w = m_widget) {
            m_widget = nullptr;
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->hide();
            w->deleteLater();
        }
    }

    /// Destroys the window at once; only for callers outside the window's own handlers.
    void destroy() { delete m_widget.data(); }

    /// Shows the window modelessly (creating it first).
    void show()
    {
        QWidget *w = ensure();
        w->show();
        w->raise();
        w->activateWindow();
    }

    /// Shows the window modally and returns when it has closed (a dialog's result, else 0).
    int showModal()
    {
        QWidget *w = ensure();
        if (auto *dialog = qobject_cast<QDialog *>(w))
            return dialog->exec();
        w->setWindowModality(Qt::ApplicationModal);
        w->show();
        QPointer<QWidget> guard = w;
        while (guard && guard->isVisible())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        return 0;
    }

    /// Hides the window (creating it first, so a closed window comes back loaded and hidden).
    void hide() { ensure()->hide(); }

private:
    QWidget *ensure()
    {
        if (!m_widget) {
            m_widget = m_factory();
            // Closing through the frame destroys the window too.
            m_widget->setAttribute(Qt::WA_DeleteOnClose);
        }
        return m_widget;
    }

    QPointer<QWidget> m_widget;
    Factory m_factory;
};

} // namespace velmora
