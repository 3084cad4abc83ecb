/*
 * Runs the modal save prompt and reports where the samples went. showSavePrompt installs a factory
 * that ties the prompt's saved signal to a local string, shows the prompt and returns that string.
 * YES writes the table through saveTrackingData, tells the engine, emits the path and closes the
 * prompt. NO drops the recording, and the returned string stays empty, as it does when the prompt
 * is closed by its frame.
 */
#include "save_prompt.h"

#include "atomic_file.h"
#include "tracking_data_file.h"
#include "twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace velmora {

SavePrompt::SavePrompt(ProgramWindows &windows, QWidget *parent)
    : QDialog(parent), m_windows(windows), m_program(windows.program)
{
    setObjectName("Save_form");
    setWindowTitle("Save Data?");
    setGeometry(twipsRect(1560, 2340, 3420, 1908));

    auto *label = new QLabel("Save Tracking Data?", this);
    label->setFont(sansSerif(13.8));
    label->setGeometry(twipsRect(240, 120, 2895, 375));

    m_yes = new QPushButton("YES", this);
    m_yes->setObjectName("Save_yes");
    m_yes->setGeometry(twipsRect(240, 720, 1095, 495));
    m_yes->setAccessibleName("YES");
    m_no = new QPushButton("NO", this);
    m_no->setObjectName("Save_no");
    m_no->setGeometry(twipsRect(1800, 720, 1095, 495));
    m_no->setAccessibleName("NO");
    m_yes->setDefault(true);
    m_yes->setFocus();
    connect(m_yes, &QPushButton::clicked, this, &SavePrompt::saveSamples);
    connect(m_no, &QPushButton::clicked, this, &SavePrompt::discardSamples);
}

QString saveTrackingData(QWidget *parent, Program &program, const std::string &text)
{
    const Services &services = program.services;
    const QString chosen = services.saveDialog.choose(
        parent, {"Save Tracking Data", "tempfile.txt", "*.txt", services.folders.saving});
    if (chosen.isEmpty())
        return {}; // nothing to save yet: the prompt stays

    const QString path = QString::fromStdString(withTxtExtension(chosen.toStdString()));
    const QString problem = writeFileAtomically(path, QByteArray::fromStdString(text));
    // An empty problem means success. In the message both values go through one arg call, so a
    // "%2" inside a path is not taken for a placeholder.
    if (!problem.isEmpty()) {
        // The samples are still here: say why, and let the user choose another name.
        services.messageBox.show(parent, QString("The tracking data could not be saved to\n%1\n\n%2\n\nChoose another "
                                                 "file name or folder.")
                                             .arg(path, problem),
                                 "Save Tracking Data");
        return {};
    }
    return path;
}

void SavePrompt::saveSamples()
{
    TrackingEngine &engine = m_program.engine;
    const QString path = saveTrackingData(this, m_program, trackingDataText(engine.sampleTable(), engine.sampleCount()));
    // An empty path stands for a dismissed dialog and for a failed write alike; both keep the
    // prompt open and the samples unsaved.
    if (path.isEmpty())
        return;
    engine.samplesSaved();
    // The slot runs inside this emit and stores the path, so it has to come before the close that
    // ends the prompt.
    emit saved(path);
    m_windows.savePrompt.close();
}

// QDialog turns Escape into a reject, so that key stops here; Enter still reaches the base class,
// which presses the default button, YES.
void SavePrompt::keyPressEvent(QKeyEvent *event)
{
    // A stray Escape must not discard a night's samples: only YES, NO or the frame decide.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void SavePrompt::discardSamples()
{
    m_windows.savePrompt.close();
    m_program.engine.discardRecording();
}

QString showSavePrompt(ProgramWindows &windows)
{
    QString savedTo;
    // Holds a reference to the local savedTo, so this factory must not outlast the call; it is
    // replaced before the return.
    windows.savePrompt.setFactory([&windows, &savedTo] {
        auto *prompt = new SavePrompt(windows);
        QObject::connect(prompt, &SavePrompt::saved, [&savedTo](const QString &path) { savedTo = path; });
        return prompt;
    });
    windows.savePrompt.close(); // created afresh each time
    windows.savePrompt.showModal();
    windows.savePrompt.close();
    windows.savePrompt.setFactory([&windows] { return new SavePrompt(windows); }); // savedTo ends here
    return savedTo;
}

} // namespace velmora
