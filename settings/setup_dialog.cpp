#include "setup_dialog.h"

#include "config_file.h"
#include "twips.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScopedValueRollback>
#include <QTimer>

#include <functional>

namespace velmora {

namespace {

/// A Setup text box: Enter runs its check, and so does losing the focus to another control.
class SetupBox : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    std::function<void()> onEnter;
    std::function<void()> onLostFocus;

protected:
    void keyPressEvent(QKeyEvent *event) override
    {
        if (event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
            event->accept();
            onEnter();
            return;
        }
        QLineEdit::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent *event) override
    {
        QLineEdit::focusOutEvent(event);
        // Another window taking the focus (a message box, another program, a context menu)
        // is not the user leaving the box.
        if (event->reason() != Qt::ActiveWindowFocusReason && event->reason() != Qt::PopupFocusReason)
            onLostFocus();
    }
};

/// Where a box and its label stand, in twips.
struct BoxPlace {
    ConfigBox box;
    double left, top;
    const char *labelName;
    double labelLeft, labelTop, labelWidth, labelHeight;
};

// In tab order: the left column top down, then the right column.
const BoxPlace BoxPlaces[] = {
    {CfgXAbort, 3120, 100, "Label1(1)", 120, 120, 2772, 252},
    {CfgYAbort, 3120, 600, "Label1(0)", 120, 660, 2772, 252},
    {CfgAbortDelay, 3120, 1200, "Label1(2)", 120, 1260, 2772, 252},
    {CfgPlusDev, 3120, 2160, "Label1(3)", 120, 2220, 2772, 252},
    {CfgMinusDev, 3120, 2700, "Label1(4)", 120, 2760, 3015, 255},
    {CfgDevCount, 4080, 3240, "Label1(5)", 120, 3300, 3612, 252},
    {CfgSequenceDelay, 6600, 100, "Label1(6)", 4750, 240, 1812, 252},
    {CfgTimerInterval, 6600, 580, "Label1(9)", 4750, 720, 1812, 252},
    {CfgArcsecPix, 6600, 1060, "Label1(10)", 4750, 1200, 1812, 252},
    {CfgYPlusDev, 7500, 2160, "Label1(8)", 4750, 2220, 2775, 255},
    {CfgYMinusDev, 7500, 2700, "Label1(7)", 4750, 2760, 3015, 255},
};

QString qText(const std::string &text) { return QString::fromStdString(text); }

} // namespace

SetupDialog::SetupDialog(SetupWindows &windows) : m_program(windows.program), m_holder(windows.dialog)
{
    setObjectName("Form2");
    setWindowTitle(QStringLiteral("Setup Parameters"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    setFixedSize(twipsToPixels(9072), twipsToPixels(4416));
    buildControls();
}

void SetupDialog::buildControls()
{
    for (const BoxPlace &place : BoxPlaces) {
        auto *box = new SetupBox(this);
        box->setObjectName(QString::fromLatin1(fieldRules()[place.box].boxName));
        box->setFont(sansSerif(12, true));
        box->setGeometry(twipsRect(place.left, place.top, 1500, 420));
        const QString caption = QString::fromLatin1(fieldCaption(fieldRules()[place.box], m_program.engine.axisNames()));
        box->setAccessibleName(caption);
        box->onEnter = [this, b = place.box] { fieldCheck(b, false); };
        box->onLostFocus = [this, b = place.box] { fieldCheck(b, true); };
        m_boxes[place.box] = box;

        auto *label = new QLabel(caption, this);
        label->setObjectName(QString::fromLatin1(place.labelName));
        label->setFont(sansSerif(9.6, false));
        label->setGeometry(twipsRect(place.labelLeft, place.labelTop, place.labelWidth, place.labelHeight));
        label->setBuddy(box);
        label->lower(); // a label that runs under a box must not take the box's clicks
    }

    const auto addCheckBox = [this](const char *name, const char *caption, QRect placeRect,
                                    void (SetupDialog::*handler)()) {
        auto *check = new QCheckBox(QString::fromLatin1(caption), this);
        check->setObjectName(QString::fromLatin1(name));
        check->setFont(sansSerif(9.6, true));
        check->setGeometry(placeRect);
        check->setAccessibleName(QString::fromLatin1(caption));
        check->installEventFilter(this);
        // Any change of state is the user's, by mouse, keyboard or assistive technology
        // (which toggles without a click), except the dialog's own showing of its state.
        connect(check, &QCheckBox::toggled, this, [this, handler] {
            if (!m_showingState)
                (this->*handler)();
        });
        return check;
    };
    m_abortEnable = addCheckBox("abort_enable", AlertsCaption, twipsRect(120, 1800, 1935, 300),
                                &SetupDialog::alertsClicked);
    m_arcsecEnable = addCheckBox("arcsec_enable", PixelScalingCaption, twipsRect(4750, 1800, 2892, 300),
                                 &SetupDialog::pixelScalingClicked);

    m_scaleAvailable = new QLabel(this);
    m_scaleAvailable->setObjectName(QStringLiteral("scale_available"));
    m_scaleAvailable->setGeometry(twipsRect(4800, 1560, 3372, 252));

    addButton("Command1", QStringLiteral("Save "), 13.8, twipsRect(240, 3840, 1200, 495), &SetupDialog::saveSettings);
    addButton("User_data", QStringLiteral("Load Last Saved"), 12, twipsRect(2040, 3840, 2000, 495),
              &SetupDialog::loadLastSaved);
    addButton("program_data", QStringLiteral("Program Defaults"), 12, twipsRect(4560, 3840, 2000, 495),
              &SetupDialog::loadProgramDefaults);
    addButton("Cancel_data", QStringLiteral("Cancel"), 13.8, twipsRect(7320, 3840, 1500, 495),
              &SetupDialog::cancel);

    // Tab order follows creation order, but the check boxes belong to their columns.
    setTabOrder(m_boxes[CfgAbortDelay], m_abortEnable);
    setTabOrder(m_abortEnable, m_boxes[CfgPlusDev]);
    setTabOrder(m_boxes[CfgArcsecPix], m_arcsecEnable);
    setTabOrder(m_arcsecEnable, m_boxes[CfgYPlusDev]);
}

QPushButton *SetupDialog::addButton(const char *name, const QString &caption, double pointSize, QRect place,
                              void (SetupDialog::*handler)())
{
    auto *button = new QPushButton(caption, this);
    button->setObjectName(QString::fromLatin1(name));
    button->setFont(sansSerif(pointSize, false));
    button->setGeometry(place);
    button->setAccessibleName(caption.trimmed());
    // Enter belongs to the boxes' checks: no button is pressed by it.
    button->setAutoDefault(false);
    button->setFocusPolicy(Qt::StrongFocus); // clicking takes the focus, so the box's check runs first
    button->installEventFilter(this);
    connect(button, &QPushButton::clicked, this, handler);
    return button;
}

bool SetupDialog::eventFilter(QObject *watched, QEvent *event)
{
    // The press whose focus change a check just rejected: the box has the focus back and
    // the button or check box does nothing.
    if (m_cancelPress && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && qobject_cast<QAbstractButton *>(watched)) {
        m_cancelPress = false;
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void SetupDialog::load()
{
    m_state.load(m_program.engine.settings());
    showState();
}

void SetupDialog::applyPixelScalingLock(bool locked)
{
    if (locked)
        m_scaleAvailable->setText(QStringLiteral("Pixel Scaling unavailable after Start"));
    m_scaleAvailable->setVisible(locked);
    m_boxes[CfgArcsecPix]->setEnabled(!locked);
    m_arcsecEnable->setVisible(!locked);
}

bool SetupDialog::pixelScalingTicked() const { return m_arcsecEnable->isChecked(); }

void SetupDialog::fieldCheck(ConfigBox box, bool onFocusLoss)
{
    // One check at a time: giving the focus back to a box must not run the check of the
    // control that was about to take it.
    if (m_checkRunning || (onFocusLoss && !isVisible()))
        return;
    const QScopedValueRollback<bool> running(m_checkRunning, true);

    QLineEdit *edit = m_boxes[box];
    const bool typed = edit->isModified();
    const auto rejected = m_state.check(box, edit->text().toStdString(), m_program.engine.editSettings());
    if (box == CfgArcsecPix && typed && !rejected)
        m_program.engine.personSetPixelScale(); // the guider's scale no longer replaces it
    if (rejected) {
        message(qText(rejected->text), qText(rejected->title));
        edit->setFocus(Qt::OtherFocusReason);
    }
    if (edit->text() != qText(m_state.boxes[box]))
        edit->setText(qText(m_state.boxes[box]));
    if (rejected && onFocusLoss) {
        m_cancelPress = true;
        // Posted after the message, so it runs only once the event that moved the focus is done.
        QTimer::singleShot(0, this, [this] { m_cancelPress = false; });
    }
}

void SetupDialog::pixelScalingClicked() { m_state.pixelScalingClicked(m_arcsecEnable->isChecked()); }

void SetupDialog::alertsClicked() { m_state.alertsClicked(m_abortEnable->isChecked()); }

void SetupDialog::saveSettings()
{
    takeBoxTexts();
    const double scaleBefore = m_program.engine.settings().arcsecperpixel.number();
    const SetupState::SaveSteps steps = m_state.save(m_program.engine.editSettings(), m_program.graphs);
    // Another scale saved (from the settings file, or the defaults): the person's choice.
    if (m_program.engine.settings().arcsecperpixel.number() != scaleBefore)
        m_program.engine.personSetPixelScale();
    if (m_program.pollingTimer)
        m_program.pollingTimer->setPeriodMs(steps.periodMs);
    if (steps.record) {
        const QString path = programPath(m_program.services.folders.settings, QString::fromLatin1(ConfigFileName));
        const QString problem = writeConfigFile(path, *steps.record);
        if (!problem.isEmpty())
            message(problem, QStringLiteral("Settings File"));
    }
    hide();
    m_holder.close();
}

void SetupDialog::cancel()
{
    const int periodMs = m_state.cancel(m_program.engine.editSettings());
    if (m_program.pollingTimer)
        m_program.pollingTimer->setPeriodMs(periodMs);
    // Unload, then touch again: a fresh dialog, hidden, loaded from the restored values.
    m_holder.close();
    m_holder.hide();
}

void SetupDialog::loadProgramDefaults()
{
    m_state.programDefaults(m_program.engine.editSettings());
    showState();
}

void SetupDialog::loadLastSaved()
{
    const QString path = programPath(m_program.services.folders.settings, QString::fromLatin1(ConfigFileName));
    const ConfigFileRead read = readConfigFile(path);
    if (!read.problem.isEmpty()) {
        message(read.problem, QStringLiteral("Settings File"));
        return;
    }
    const std::vector<std::string> leftOut =
        m_state.fillFromConfig(read.record, m_program.graphs, m_program.engine.axisNames());
    showState();
    if (!leftOut.empty())
        message(fieldsLeftOutMessage(path, leftOut), QStringLiteral("Settings File"));
}

void SetupDialog::keyPressEvent(QKeyEvent *event)
{
    if (event->key() == Qt::Key_Escape) {
        event->accept();
        cancel();
        return;
    }
    QDialog::keyPressEvent(event);
}

void SetupDialog::closeEvent(QCloseEvent *event)
{
    // The close control unloads the dialog without committing or restoring anything.
    QDialog::closeEvent(event);
    if (event->isAccepted() && m_holder.peek() == this)
        m_holder.close();
}

void SetupDialog::takeBoxTexts()
{
    for (size_t k = 0; k < m_boxes.size(); ++k)
        m_state.boxes[k] = m_boxes[k]->text().toStdString();
}

void SetupDialog::showState()
{
    for (size_t k = 0; k < m_boxes.size(); ++k) {
        const QString text = qText(m_state.boxes[k]);
        if (m_boxes[k]->text() != text)
            m_boxes[k]->setText(text);
    }
    const QScopedValueRollback<bool> showing(m_showingState, true);
    m_abortEnable->setChecked(m_state.alertsTicked);
    m_arcsecEnable->setChecked(m_state.pixelScalingTicked);
}

void SetupDialog::message(const QString &text, const QString &title)
{
    m_program.services.messageBox.show(this, text, title);
}

} // namespace velmora
