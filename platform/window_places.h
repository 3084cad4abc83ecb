#pragma once

#include <QObject>
#include <QPointer>
#include <QString>

class QSettings;
class QWidget;

namespace velmora {

/// Where the person left each window, kept with Velmora's own preferences per screen layout
/// (a laptop alone and the laptop with its monitor each have their own places). A window
/// nobody moved keeps its first place; a kept place that lies on no screen now is not used.
class WindowPlaces : public QObject {
    Q_OBJECT

public:
    /// Where the places are kept; none (the default): nothing is kept or applied.
    void rememberIn(QSettings *preferences);

    /// Puts `window` where it was left under the current screen layout, if it was, and from
    /// now on keeps each move or resize of the shown window under `name`.
    void place(QWidget &window, const QString &name);

    /// The height `window` had before the program grew it for the time being (a status text's
    /// further lines), or 0 while it is not grown: a kept place takes that height, so the
    /// window opens next time at the person's size.
    static void setHeightBeforeGrowing(QWidget &window, int height);

    /// The name of the current screen layout: every screen's geometry.
    static QString screenLayout();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QString key(const QString &name) const;
    void keep(QWidget &window);

    QPointer<QSettings> m_preferences;
};

} // namespace velmora
