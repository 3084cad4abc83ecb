#pragma once

#include "program_windows.h"

#include <QDialog>

class QPushButton;

namespace velmora {

/// The save prompt "Save Data?": YES saves the recording's samples to a file chosen in a
/// file-save dialog, NO discards them.
class SavePrompt : public QDialog {
    Q_OBJECT

public:
    explicit SavePrompt(ProgramWindows &windows, QWidget *parent = nullptr);

    void saveSamples();
    void discardSamples();

    QPushButton *yesButton() const { return m_yes; }
    QPushButton *noButton() const { return m_no; }

signals:
    /// The samples were written to `path`.
    void saved(const QString &path);

protected:
    void keyPressEvent(QKeyEvent *event) override;

private:
    ProgramWindows &m_windows;
    Program &m_program;
    QPushButton *m_yes;
    QPushButton *m_no;
};

/// Asks for a file name in the save dialog and writes `text` there as the tracking data file.
/// The file's path once it is written; empty when the dialog was dismissed or the write
/// failed (a message then says which file and why).
QString saveTrackingData(QWidget *parent, Program &program, const std::string &text);

/// Creates the save prompt afresh and shows it modally; returns when it has closed, with the
/// file the samples were saved to (empty when they were not).
QString showSavePrompt(ProgramWindows &windows);

} // namespace velmora
