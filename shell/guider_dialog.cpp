/*
 * Builds the dialog that picks a guider and its axes, and stores the choice for the next start.
 * The constructor creates the widgets, then fills them through showChoice. From then on the
 * widgets themselves hold the pending choice: chosen reads them into a LinkOptions, which
 * enableFields uses to decide what can be edited and keepChoice checks and stores.
 * openGuiderDialog is the way in from a command and turns the request down during a recording.
 */
#include "guider_dialog.h"

#include "guider_preferences.h"
#include "program_windows.h"

#include <QButtonGroup>
#include <QDialogButtonBox>
#include <QFileDialog>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSettings>
#include <QSpinBox>
#include <QVBoxLayout>

namespace velmora {

GuiderDialog::GuiderDialog(ProgramWindows &windows, QWidget *parent) : QDialog(parent), m_windows(windows)
{
    setObjectName("GuiderDialog");
    setWindowTitle("Guider");
    auto *layout = new QVBoxLayout(this);

    auto *guiders = new QGroupBox("Guider", this);
    auto *guiderLines = new QVBoxLayout(guiders);
    auto *guiderGroup = new QButtonGroup(this);
    for (const LinkChoice &choice : availableLinks()) {
        auto *button = new QRadioButton(QString::fromUtf8(choice.title), guiders);
        button->setObjectName(QStringLiteral("guider_%1").arg(QString::fromLatin1(choice.key)));
        button->setAccessibleName(button->text());
        guiderGroup->addButton(button);
        guiderLines->addWidget(button);
        m_guiders[choice.kind] = button;
        // enableFields touches widgets that are created further down. That works because no button
        // is checked, and so none toggles, until showChoice runs at the end of the constructor.
        connect(button, &QRadioButton::toggled, this, &GuiderDialog::enableFields);
    }
    // Created without a parent: addLayout below hands it to the group box's layout, which then
    // owns it, as addRow does with the two rows inside it.
    auto *fields = new QFormLayout;
    m_host = new QLineEdit(guiders);
    m_host->setObjectName("phd2_host");
    // The captions stand beside these in a row of their own: a screen reader gets no buddy.
    m_host->setAccessibleName("PHD2's host");
    m_port = new QSpinBox(guiders);
    m_port->setObjectName("phd2_port");
    m_port->setAccessibleName("Port");
    m_port->setRange(1, 65535);
    auto *address = new QHBoxLayout;
    address->addWidget(m_host, 1);
    auto *portCaption = new QLabel("Port", guiders);
    portCaption->setMargin(1); // the "t" inks a pixel past its advance
    address->addWidget(portCaption);
    address->addWidget(m_port);
    fields->addRow("PHD2's host", address);
    m_file = new QLineEdit(guiders);
    m_file->setObjectName("replay_file");
    m_file->setAccessibleName("File to replay");
    m_browse = new QPushButton("Browse...", guiders);
    m_browse->setAccessibleName("Browse");
    connect(m_browse, &QPushButton::clicked, this, &GuiderDialog::browse);
    auto *file = new QHBoxLayout;
    file->addWidget(m_file, 1);
    file->addWidget(m_browse);
    fields->addRow("File to replay", file);
    guiderLines->addLayout(fields);
    layout->addWidget(guiders);

    // PHD2 sends both with every step, a guide log has both, Ekos has only RA and Dec; the
    // simulator and MaxIm know only the camera's X and Y.
    m_axes = new QGroupBox("Axes the errors are read along and named by", this);
    auto *axes = m_axes;
    auto *axesLine = new QHBoxLayout(axes);
    // These two need no QButtonGroup: radio buttons with the same parent exclude each other by
    // default, and the separate group box keeps them apart from the guider buttons.
    m_xy = new QRadioButton("X and Y (the camera's axes)", axes);
    m_xy->setObjectName("axes_xy");
    m_raDec = new QRadioButton("RA and Dec (the mount's axes)", axes);
    m_raDec->setObjectName("axes_radec");
    m_xy->setAccessibleName(m_xy->text());
    m_raDec->setAccessibleName(m_raDec->text());
    axesLine->addWidget(m_xy);
    axesLine->addWidget(m_raDec);
    layout->addWidget(axes);

    m_note = new QLabel(this);
    m_note->setObjectName("guider_note");
    m_note->setWordWrap(true);
    m_note->setTextFormat(Qt::PlainText); // it names hosts and files
    layout->addWidget(m_note);

    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, this);
    m_ok = buttons->button(QDialogButtonBox::Ok);
    m_ok->setAccessibleName("OK");
    buttons->button(QDialogButtonBox::Cancel)->setAccessibleName("Cancel");
    // Connected to keepChoice and not to accept, so that a bad entry or a failed write can leave
    // the dialog open.
    connect(buttons, &QDialogButtonBox::accepted, this, &GuiderDialog::keepChoice);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);

    // What was chosen before, else what this run uses.
    const GuiderSetup &setup = windows.guider;
    RememberedGuider remembered;
    if (setup.preferences)
        remembered = readRememberedGuider(*setup.preferences);
    showChoice(remembered.present ? remembered.link : setup.run);
    QString note = QStringLiteral("Velmora connects to the chosen guider at its next start. This run reads %1")
                       .arg(QString::fromStdString(setup.runName));
    note += setup.runFromCommandLine ? QStringLiteral(", as the command line asked.") : QStringLiteral(".");
    if (!setup.preferences)
        note += QStringLiteral(" The preferences file cannot be used, so the choice cannot be kept.");
    m_note->setText(note);
    // keepChoice writes through this pointer without testing it, so OK must stay disabled while it
    // is null.
    m_ok->setEnabled(setup.preferences != nullptr);
}

QRadioButton *GuiderDialog::guiderButton(LinkOptions::Kind kind) const
{
    // A kind that availableLinks did not list has no button and gives null, so callers have to
    // allow for that.
    const auto found = m_guiders.find(kind);
    return found == m_guiders.end() ? nullptr : found->second;
}

void GuiderDialog::showChoice(const LinkOptions &link)
{
    // The result is used without a null check: the kind linkChoice returns must be one that got a
    // button in the constructor.
    guiderButton(linkChoice(link.kind).kind)->setChecked(true);
    m_host->setText(QString::fromStdString(link.host));
    m_port->setValue(link.port);
    m_file->setText(QString::fromStdString(link.replayFile));
    (link.axes == GuideAxes::RaDec ? m_raDec : m_xy)->setChecked(true);
    // Checking a button that is already checked emits no toggled signal, so the fields are brought
    // in line here in either case.
    enableFields();
}

void GuiderDialog::enableFields()
{
    const LinkOptions::Kind kind = chosen().kind;
    m_host->setEnabled(kind == LinkOptions::Kind::Phd2);
    m_port->setEnabled(kind == LinkOptions::Kind::Phd2);
    m_file->setEnabled(kind == LinkOptions::Kind::Replay);
    m_browse->setEnabled(kind == LinkOptions::Kind::Replay);
    // Disabling the group leaves its buttons checked as they were, so RA and Dec is still selected
    // after a detour through a guider that lacks it.
    m_axes->setEnabled(linkChoice(kind).raDec);
}

LinkOptions GuiderDialog::chosen() const
{
    LinkOptions link;
    // The buttons exclude each other, so at most one matches; with none checked, the kind stays at
    // the default of LinkOptions.
    for (const auto &[kind, button] : m_guiders)
        if (button->isChecked())
            link.kind = kind;
    // Trimming turns a host of blanks into an empty one, which keepChoice then refuses. The file
    // path below is taken exactly as typed.
    link.host = m_host->text().trimmed().toStdString();
    // The spin box is limited to 1 to 65535, which fits 16 bits, so the cast loses nothing.
    link.port = std::uint16_t(m_port->value());
    link.replayFile = m_file->text().toStdString();
    // A guider with only the camera's axes keeps X and Y; the buttons keep the person's
    // choice for the guider chosen next.
    link.axes = m_raDec->isChecked() && linkChoice(link.kind).raDec ? GuideAxes::RaDec : GuideAxes::Camera;
    return link;
}

void GuiderDialog::browse()
{
    const QString file = QFileDialog::getOpenFileName(this, "File to Replay", m_file->text(),
                                                      "Recordings and PHD2 guide logs (*.txt);;All files (*)");
    // Cancelling the file dialog returns an empty string; the path entered before then stays.
    if (!file.isEmpty())
        m_file->setText(file);
}

void GuiderDialog::keepChoice()
{
    const LinkOptions link = chosen();
    MessageBox &messages = m_windows.program.services.messageBox;
    QString problem;
    // Only the fields of the chosen guider are checked: an empty host does not stop a replay from
    // being kept. The host's length is counted in UTF-8 bytes, so 253 pass and 254 are refused,
    // and an accented letter counts as two or more.
    if (link.kind == LinkOptions::Kind::Phd2 && link.host.empty())
        problem = QStringLiteral("Please enter PHD2's host: 127.0.0.1 when PHD2 runs on this computer.");
    else if (link.kind == LinkOptions::Kind::Phd2 && link.host.size() > 253)
        problem = QStringLiteral("PHD2's host is too long for a host name.");
    else if (link.kind == LinkOptions::Kind::Replay && link.replayFile.empty())
        problem = QStringLiteral("Please choose the file to replay.");
    if (!problem.isEmpty()) {
        messages.show(this, problem, "Guider");
        return;
    }
    rememberGuider(*m_windows.guider.preferences, link);
    // This has to come after rememberGuider, as it is how a failed write is noticed. On an error
    // the dialog stays open with its entries, and accept is not reached.
    if (m_windows.guider.preferences->status() != QSettings::NoError) {
        messages.show(this,
                      QStringLiteral("The choice could not be written to %1.")
                          .arg(m_windows.guider.preferences->fileName()),
                      "Guider");
        return;
    }
    accept();
}

void openGuiderDialog(ProgramWindows &windows, QWidget *parent, bool recording)
{
    if (recording) {
        windows.program.services.messageBox.show(
            parent,
            "The guider cannot be changed while a recording runs: its samples come from the guider it started "
            "with. End the recording first.",
            "Guider");
        return;
    }
    // The dialog is created without a parent; the one passed in serves only the refusal above. The
    // factory holds a reference, so windows must still exist whenever it is called.
    windows.guiderDialog.setFactory([&windows] { return new GuiderDialog(windows); });
    windows.guiderDialog.showModal();
    windows.guiderDialog.close();
}

} // namespace velmora
