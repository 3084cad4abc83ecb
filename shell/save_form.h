#pragma once

#include "program.h"

#include <QDialog>

class QPushButton;

namespace velmora {

/// The save prompt "Save Data?": YES saves the recording's samples to a file chosen in a
/// file-save dialog, NO discards them.
class Save_form : public QDialog {
    Q_OBJECT

public:
    explicit Save_form(Program &program, QWidget *parent = nullptr);

    void Save_yes_Click();
    void Save_no_Click();

    QPushButton *yesButton() const { return Save_yes; }
    QPushButton *noButton() const { return Save_no; }

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    Program &m_program;
    QPushButton *Save_yes;
    QPushButton *Save_no;
};

/// Asks for a file name in the save dialog and writes `text` there as the tracking data file.
/// True once it is written; false when the dialog was dismissed or the write failed (a
/// message then says which file and why).
bool saveTrackingData(QWidget *parent, Program &program, const std::string &text);

/// Creates the save prompt afresh and shows it modally; returns when it has closed.
void showSaveForm(Program &program);

} // namespace velmora
