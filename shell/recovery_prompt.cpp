/*
 * Settles journals left on disk by recordings that never ended, one at a time. offerLeftRecordings
 * sorts each by content: an empty one is removed, one without samples is set aside with a message,
 * and one with samples goes to a modal RecoveryPrompt. The prompt owns its journal's data and
 * removes the journal only on a completed save or a discard; closing it any other way leaves the
 * journal alone.
 */
#include "recovery_prompt.h"

#include "save_prompt.h"
#include "twips.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace velmora {

RecoveryPrompt::RecoveryPrompt(Program &program, LeftJournal left, QWidget *parent)
    : QDialog(parent), m_program(program), m_left(std::move(left))
{
    setWindowTitle("Unsaved Recording");
    // Reads m_left, because `left` was already moved from in the initialiser list.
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
    if (saveTrackingData(this, m_program, m_left.content.text).isEmpty())
        return; // dismissed or failed: the question stays
    // Must follow the save: removing the journal first would lose the samples if the dialog were
    // then dismissed.
    RecordingFiles::removeLeftJournal(m_left);
    accept();
}

// Escape and the frame's close box are Not Now too: the samples stay for the next start.
void RecoveryPrompt::notNow() { reject(); }

// Deletes without asking again, and accepts just as a save does, so the dialog's result does not
// tell the two apart.
void RecoveryPrompt::discardRecording()
{
    RecordingFiles::removeLeftJournal(m_left);
    accept();
}

namespace {

/// A journal that cannot be offered is renamed, never deleted, and the person is told where.
void setAsideAndSay(Program &program, const LeftJournal &left, QWidget *parent)
{
    const QString cause = left.readProblem.isEmpty() ? QString("it holds no line that reads as a sample")
                                                     : QString("it could not be read (%1)").arg(left.readProblem);
    // Renaming comes before the message because its last sentence depends on the outcome;
    // `left.path` still gives the old name.
    const RecordingFiles::Saved aside = RecordingFiles::setAsideLeftJournal(left);
    // One arg call fills all three places in a single pass, so a path containing "%2" is not
    // itself substituted.
    QString text = QString("The journal %1 of a recording from %2 cannot be offered for saving: %3.")
                       .arg(QDir::toNativeSeparators(left.path),
                            QString::fromStdString(journalStartText(left.started)), cause);
    if (aside.problem.isEmpty())
        text += QString(" It was not deleted: it is kept as %1.").arg(QDir::toNativeSeparators(aside.path));
    else
        text += QString(" It could not be set aside either (%1), so it stays where it is.").arg(aside.problem);
    program.services.messageBox.show(parent, text, "Unreadable Journal");
}

} // namespace

void offerLeftRecordings(Program &program, QWidget *parent)
{
    if (!program.recordingFiles)
        return;
    for (LeftJournal &left : program.recordingFiles->leftJournals()) {
        if (left.empty()) {
            RecordingFiles::removeLeftJournal(left); // nothing was ever written to it
        } else if (left.content.samples == 0) {
            // Both an unreadable journal and one read without finding a sample land here;
            // readProblem tells them apart.
            setAsideAndSay(program, left, parent);
        } else {
            // Moving is fine as this pass does not use `left` again. exec blocks until the person
            // answers, and its result is ignored because the prompt has already acted on the
            // journal.
            RecoveryPrompt prompt(program, std::move(left), parent);
            prompt.exec();
        }
    }
}

} // namespace velmora
