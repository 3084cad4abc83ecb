#pragma once

#include "link_factory.h"

#include <QDialog>

#include <map>

class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QSpinBox;

namespace velmora {

struct ProgramWindows;

/// The Guider dialog: which guider the next start connects to (the links this build can make,
/// PHD2's host and port, the file to replay) and the axes its errors are read along and
/// named by (camera X and Y, or RA and Dec where the guider gives them). OK keeps the choice
/// with Velmora's own preferences; the settings file is not touched.
class GuiderDialog : public QDialog {
    Q_OBJECT

public:
    explicit GuiderDialog(ProgramWindows &windows, QWidget *parent = nullptr);

    /// Checks the entries and keeps them; a bad entry is named in a message and the dialog stays.
    void keepChoice();

    QRadioButton *guiderButton(LinkOptions::Kind kind) const;
    QLineEdit *hostBox() const { return m_host; }
    QSpinBox *portBox() const { return m_port; }
    QLineEdit *fileBox() const { return m_file; }
    QRadioButton *raDecButton() const { return m_raDec; }
    QRadioButton *xyButton() const { return m_xy; }
    QPushButton *okButton() const { return m_ok; }
    QLabel *noteLabel() const { return m_note; }

    /// What OK would keep now.
    LinkOptions chosen() const;

private:
    void showChoice(const LinkOptions &link);
    void enableFields();
    void browse();

    ProgramWindows &m_windows;
    std::map<LinkOptions::Kind, QRadioButton *> m_guiders;
    QLineEdit *m_host = nullptr;
    QSpinBox *m_port = nullptr;
    QLineEdit *m_file = nullptr;
    QPushButton *m_browse = nullptr;
    QGroupBox *m_axes = nullptr;
    QRadioButton *m_xy = nullptr;
    QRadioButton *m_raDec = nullptr;
    QLabel *m_note = nullptr;
    QPushButton *m_ok = nullptr;
};

/// The Guider command: the dialog, modal; refused with a message while a recording runs, as
/// the link of a recording cannot change under it.
void openGuiderDialog(ProgramWindows &windows, QWidget *parent, bool recording);

} // namespace velmora
