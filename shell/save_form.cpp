/*
 * Shows a modal YES/NO prompt that decides what becomes of the engine's samples. showSaveForm
 * installs a factory on program.saveForm and runs the form it makes. YES turns the engine's table
 * into text and hands it to saveTrackingData; once the file is written, the engine is told and the
 * form closes. A dismissed file dialog or a failed write leaves the form open and the samples in
 * the engine, so the user can try again.
 */
#include "save_form.h"

#include "atomic_file.h"
#include "tracking_data_file.h"
#include "twips.h"

#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>

namespace velmora {

Save_form::Save_form(Program &program, QWidget *parent) : QDialog(parent), m_program(program)
{
    setWindowTitle("Save Data?");
    // Measures are in twips, 1440 to the inch: at 96 DPI the width of 3420 is 228 pixels.
    setGeometry(twipsRect(1560, 2340, 3420, 1908));

    auto *label = new QLabel("Save Tracking Data?", this);
    label->setFont(sansSerif(13.8));
    label->setGeometry(twipsRect(240, 120, 2895, 375));

    Save_yes = new QPushButton("YES", this);
    Save_yes->setGeometry(twipsRect(240, 720, 1095, 495));
    Save_yes->setAccessibleName("YES");
    Save_no = new QPushButton("NO", this);
    Save_no->setGeometry(twipsRect(1800, 720, 1095, 495));
    Save_no->setAccessibleName("NO");
    Save_yes->setDefault(true);
    Save_yes->setFocus();
    connect(Save_yes, &QPushButton::clicked, this, &Save_form::Save_yes_Click);
    connect(Save_no, &QPushButton::clicked, this, &Save_form::Save_no_Click);
}

bool saveTrackingData(QWidget *parent, Program &program, const std::string &text)
{
    const Services &services = program.services;
    const QString chosen = services.saveDialog.choose(
        parent, {"Save Tracking Data", "tempfile.txt", "*.txt", services.folders.saving});
    if (chosen.isEmpty())
        return false; // nothing to save yet: the prompt stays

    const QString path = QString::fromStdString(withTxtExtension(chosen.toStdString()));
    const QString problem = writeFileAtomically(path, QByteArray::fromStdString(text));
    if (!problem.isEmpty()) {
        // The samples are still here: say why, and let the user choose another name.
        services.messageBox.show(parent, QString("The tracking data could not be saved to\n%1\n\n%2\n\nChoose another "
                                                 "file name or folder.")
                                             .arg(path, problem),
                                 "Save Tracking Data");
        return false;
    }
    return true;
}

void Save_form::Save_yes_Click()
{
    TrackingEngine &engine = m_program.engine;
    // The text is built before the file dialog opens, so the file holds the samples as they stood
    // at the click.
    if (!saveTrackingData(this, m_program, trackingDataText(engine.track_data(), engine.sampleCount())))
        return;
    engine.samplesSaved();
    m_program.saveForm.close();
}

void Save_form::keyPressEvent(QKeyEvent *event)
{
    // A stray Escape must not discard a night's samples: only YES, NO or the frame decide.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void Save_form::Save_no_Click()
{
    m_program.saveForm.close();
    m_program.engine.discardRecording();
}

void showSaveForm(Program &program)
{
    // This factory stays installed after the function returns, so it may capture program, which
    // must outlive it, but no local variable.
    program.saveForm.setFactory([&program] { return new Save_form(program); });
    program.saveForm.close(); // created afresh each time
    program.saveForm.showModal();
    // Covers a form closed by its frame, where neither button's handler ran; after YES or NO this
    // is a repeated close.
    program.saveForm.close();
}

} // namespace velmora
