#pragma once

#include "config_record.h"
#include "setup_dialog_api.h"
#include "setup_state.h"

#include <QDialog>

#include <array>

class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;

namespace velmora {

/// The Setup dialog "Setup Parameters": edits the live settings through eleven checked
/// boxes and two switches, saves them to and reloads them from the settings file.
/// Reach it only through its holder, `SetupWindows::dialog` (see setup_dialog_api.h).
class SetupDialog : public QDialog {
    Q_OBJECT
public:
    explicit SetupDialog(SetupWindows &windows);

    /// On opening: locks the pixel scaling while a recording has more than two samples (its
    /// samples so far were scaled one way), unlocks it otherwise.
    void applyPixelScalingLock(bool locked);
    /// Whether "Enable Pixel Scaling" is ticked.
    bool pixelScalingTicked() const;

    /// The load step: boxes, switches, check boxes and backups from the live settings.
    void load();
    /// Save: commits, writes the settings file unless the values are Program Defaults, unloads.
    void saveSettings();
    /// Cancel: restores the live settings of the moment of loading, then reloads hidden.
    void cancel();
    /// Program Defaults: the built-in values in the boxes, the pixel settings at once.
    void loadProgramDefaults();
    /// Load Last Saved: fills the dialog from the settings file, the graph settings at once.
    void loadLastSaved();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    /// The box's field check; `onFocusLoss` when it runs because the box lost the focus.
    void fieldCheck(ConfigBox box, bool onFocusLoss);
    void pixelScalingClicked();
    void alertsClicked();
    void buildControls();
    QPushButton *addButton(const char *name, const QString &caption, double pointSize, QRect place,
                           void (SetupDialog::*handler)());
    void takeBoxTexts();
    void showState();
    void message(const QString &text, const QString &title);

    Program &m_program;
    WindowHolder<SetupDialog> &m_holder; ///< this dialog's own: Save and Cancel unload it
    SetupState m_state;
    std::array<QLineEdit *, 11> m_boxes{}; ///< indexed by ConfigBox
    QCheckBox *m_abortEnable = nullptr;
    QCheckBox *m_arcsecEnable = nullptr;
    QLabel *m_scaleAvailable = nullptr;
    bool m_checkRunning = false;  ///< a field check is showing its message or moving the focus
    bool m_showingState = false;  ///< the dialog ticks its check boxes itself: no user change
    bool m_cancelPress = false;   ///< a focus-loss check just rejected: the press behind it does nothing
};

} // namespace velmora
