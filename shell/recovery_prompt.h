#pragma once

#include "program.h"

#include <QDialog>

class QLabel;
class QPushButton;

namespace velmora {

/// Offers the samples of a recording that never ended (the program was killed, the power
/// went): Save opens the same save dialog as End Recording; Not Now keeps them for the next
/// start; Discard deletes them.
class RecoveryPrompt : public QDialog {
    Q_OBJECT

public:
    RecoveryPrompt(Program &program, LeftJournal left, QWidget *parent = nullptr);

    void saveRecording();
    void notNow();
    void discardRecording();

    QLabel *question() const { return m_question; }
    QPushButton *saveButton() const { return m_save; }
    QPushButton *notNowButton() const { return m_notNow; }
    QPushButton *discardButton() const { return m_discard; }

private:
    Program &m_program;
    LeftJournal m_left;
    QLabel *m_question;
    QPushButton *m_save;
    QPushButton *m_notNow;
    QPushButton *m_discard;
};

/// Offers each journal left by a recording that never ended, oldest first, modally, one after
/// the other. One that holds samples is offered whatever else it holds; one that cannot be
/// read, or holds no sample but something else, is set aside under another name and named in
/// a message; only one that is empty is removed without asking.
void offerLeftRecordings(Program &program, QWidget *parent);

} // namespace velmora
