#pragma once

#include <QFileIconProvider>
#include <QIcon>
#include <QImage>
#include <QHash>
#include <QObject>
#include <QPalette>
#include <QPointer>
#include <QString>

class QSettings;

namespace velmora {

/// Night vision for the whole program: every window in black and dim pure reds only (the
/// colours of night_palette.h). Switching it restyles every window at once: the application's
/// palette and style sheet on the Fusion style, back to the day's style and palette after.
/// Windows that draw colours of their own (the graphs) follow `switched`.
class NightVision : public QObject {
    Q_OBJECT

public:
    NightVision();
    ~NightVision() override;

    bool isOn() const { return m_on; }
    /// Switches night vision on or off for every window, and remembers it when asked to.
    void setOn(bool on);
    void toggle() { setOn(!m_on); }

    /// Ctrl+N in any window of the program toggles night vision, modal dialogs included.
    void installShortcut();
    /// Takes the state remembered in `store` (off when none) and remembers every change there.
    void rememberIn(QSettings *store);

signals:
    void switched(bool on);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    void applyToApplication(bool on);
    /// Keeps a window part's own palette (or none) before the night's style sheet changes it.
    void keepDayPalette(QWidget *widget);
    /// Paints the text cursor of a line edit in red: Qt's own inverts the pixels under it,
    /// which turns black into white.
    bool paintWithRedCursor(QWidget *lineEdit, QEvent *paint);

    bool m_on = false;
    QSettings *m_store = nullptr;
    // The day's look, kept while night vision is on.
    QString m_dayStyle;
    QPalette m_dayPalette;
    QString m_dayStyleSheet;
    struct DayPalette {
        QPointer<QWidget> widget;
        bool own = false; ///< set on the widget itself, not inherited
        QPalette palette;
    };
    QHash<QWidget *, DayPalette> m_dayPalettes;
    bool m_paintingCursor = false;
};

/// The application palette at night.
QPalette nightPalette();
/// The style sheet at night: what the Fusion style would draw with hard-coded colours, and
/// the windows' own colours (warnings, status texts), in night colours.
QString nightStyleSheet();
/// The look of a line that warns (the status line during the no-measurement alarm) at night:
/// black bold text on the brightest night red, as plain a warning as the day's white on red.
QString nightWarningStyleSheet();
/// True while night vision is on in this program; dialogs that Qt may hand to the desktop
/// (the file dialog) draw themselves instead, so they follow it.
bool nightVisionShown();

/// A picture in reds: each pixel's grey level as a red no brighter than the night's brightest,
/// its transparency kept. For icons only; what Velmora draws itself is drawn in reds.
QImage nightImage(const QImage &image);
QIcon nightIcon(const QIcon &icon);

/// The file dialog's file and folder icons in reds.
class NightIconProvider : public QFileIconProvider {
public:
    QIcon icon(IconType type) const override;
    QIcon icon(const QFileInfo &info) const override;
};

} // namespace velmora
