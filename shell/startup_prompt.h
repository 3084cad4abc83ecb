#pragma once

#include "program_windows.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

/// The start-up prompt "Run MaxIm": asks the user to start the guider before going on. It names
/// the program that guides: MaxIm for its automation object and for the stand-ins.
class StartupPrompt : public QDialog {
    Q_OBJECT

public:
    explicit StartupPrompt(const QString &guider = QStringLiteral("MaxIm"), QWidget *parent = nullptr);

    /// Sizes and centres the prompt from the screen size.
    void fitToScreen();
    void proceed();

    QLabel *label() const { return m_label; }
    QPushButton *continueButton() const { return m_continue; }

    /// The outer size the layout asked for, in pixels.
    QSize outerSize() const { return m_outer; }

protected:
    void showEvent(QShowEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;

private:
    QLabel *m_label;
    QPushButton *m_continue;
    void fitFrame(int triesLeft);

    QSize m_outer;
    QPoint m_outerPos; ///< where the frame's top-left corner goes
};

/// Shows the start-up prompt modally. True when the user pressed Continue, false when the
/// prompt was closed through its frame.
bool showStartupPrompt(ProgramWindows &windows);

/// The start-up prompt until the guider link opens; after a failure the prompt comes back,
/// so the user can start the guider and retry. False when the user gave up.
bool connectAtStartUp(ProgramWindows &windows);

} // namespace velmora
