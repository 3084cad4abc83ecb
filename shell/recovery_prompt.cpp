#include "recovery_prompt.h"

#include "save_prompt.h"
#include "twips.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

RecoveryPrompt::RecoveryPrompt(Program &program, LeftJournal left, QWidget *parent)
    : QDialog(parent), m_program(program), m_left(std::move(left))
{
    setWindowTitle("Unsaved Recording");
    m_question = new QLabel(QString::fromStdString(recoveryQuestion(m_left.content.samples, m_left.started)), this);
    m_question->setWordWrap(true);
    m_question->setTextFormat(Qt::PlainText);
    // No name of its own: a screen reader reads the question itself.
    m_question->setFont(sansSerif(9.6));

    const auto button = [this](const char *caption) {
        auto *b = new QPushButton(caption, this);
        b->setAccessibleName(caption);
        return b;
    };
    m_save = button("Save");
    m_notNow = button("Not Now");
    m_discard = button("Discard");
    m_save->setDefault(true);
    connect(m_save, &QPushButton::clicked, this, &RecoveryPrompt::saveRecording);
    connect(m_notNow, &QPushButton::clicked, this, &RecoveryPrompt::notNow);
    connect(m_discard, &QPushButton::clicked, this, &RecoveryPrompt::discardRecording);

    auto *buttons = new QHBoxLayout;
    buttons->addWidget(m_save);
    buttons->addWidget(m_notNow);
    buttons->addStretch();
    buttons->addWidget(m_discard);
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_question);
    layout->addLayout(buttons);
    setMinimumWidth(380);
}

void RecoveryPrompt::saveRecording()
{
    if (!saveTrackingData(this, m_program, m_left.content.text))
        return; // dismissed or failed: the question stays
    RecordingFiles::removeLeftJournal(m_left);
    accept();
}

// Escape and the frame's close box are Not Now too: the samples stay for the next start.
void RecoveryPrompt::notNow() { reject(); }

void RecoveryPrompt::discardRecording()
{
    RecordingFiles::removeLeftJournal(m_left);
    accept();
}

void offerLeftRecordings(Program &program, QWidget *parent)
{
    if (!program.recordingFiles)
        return;
    for (LeftJournal &left : program.recordingFiles->leftJournals()) {
        if (left.content.samples == 0) {
            RecordingFiles::removeLeftJournal(left); // nothing to offer
            continue;
        }
        RecoveryPrompt prompt(program, std::move(left), parent);
        prompt.exec();
    }
}

} // namespace velmora
