/*
 * Prompts modally before the guider link is opened and repeats until the link opens or the person
 * gives up. connectAtStartUp drives the loop: each round shows the dialog through showMaxImVerify,
 * then tries the link and reports a failure. The dialog sizes itself from the primary screen while
 * being built, then shrinks its client area once shown, when the frame's thickness can be
 * measured.
 */
#include "maxim_verify.h"

#include "twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace velmora {

MaxIm_Verify::MaxIm_Verify(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Run MaxIm");
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    Label1 = new QLabel("Make sure that MaxIm is already running before clicking CONTINUE", this);
    Label1->setFont(sansSerif(9.6, true));
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label1->setPalette(palette);

    Command1 = new QPushButton("Continue", this);
    Command1->setFont(sansSerif(13.8, true));
    Command1->setAccessibleName("Continue");
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &MaxIm_Verify::Command1_Click);

    // Design size, replaced by the load step before the prompt is seen.
    resize(twipsToPixels(5100), twipsToPixels(3036));
    // Runs last because it positions the label and button created above.
    Form_Load();
}

// Takes 45% of the screen's width and 25% of its height as the outer size, centred. On a 1920x1080
// screen at the origin that is 864x270 at (528, 405), with the button 432 wide at x 216, y 158.
void MaxIm_Verify::Form_Load()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);

    const int width = int(0.45 * area.width());
    const int height = int(0.25 * area.height());
    m_outer = QSize(width, height);
    resize(width, height); // corrected for the frame once it is known (showEvent)
    m_outerPos = QPoint(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);
    move(m_outerPos);

    const int labelWidth = int(0.8 * width);
    const int labelHeight = int(0.5 * height);
    const int buttonWidth = int(0.5 * width);
    const int buttonHeight = int(0.15 * height);
    Label1->setGeometry(width / 2 - labelWidth / 2, twipsToPixels(240), labelWidth, labelHeight);
    Command1->setGeometry(width / 2 - buttonWidth / 2, int(height / 1.7), buttonWidth, buttonHeight);
}

void MaxIm_Verify::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Holds the size fixed while the frame is still unknown; fitFrame replaces it.
    setFixedSize(size());
    fitFrame(20);
}

void MaxIm_Verify::fitFrame(int triesLeft)
{
    // The layout gives the outer size, frame included. A window manager tells the frame only
    // after the window is mapped, so look again for a moment until it is known.
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    if (frame.isNull()) {
        // With 20 tries 25 ms apart this waits about half a second, then leaves the client area at
        // the full outer size. Passing this as context drops a pending try if the dialog is
        // destroyed.
        if (triesLeft > 0)
            QTimer::singleShot(25, this, [this, triesLeft] { fitFrame(triesLeft - 1); });
        return;
    }
    // Margins of 8, 31, 8 and 8 would turn an outer 864x270 into a client area of 848x231.
    setFixedSize(m_outer.shrunkBy(frame));
    move(m_outerPos);
}

void MaxIm_Verify::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the prompt as its frame does; only Continue or the frame may.
    if (event->key() == Qt::Key_Escape)
        return;
    // Enter still reaches QDialog, which presses the default button.
    QDialog::keyPressEvent(event);
}

void MaxIm_Verify::Command1_Click() { accept(); }

// True only when Continue ended the prompt; closing it by its frame gives Rejected.
bool showMaxImVerify(Program &program)
{
    program.maximVerify.setFactory([] { return new MaxIm_Verify; });
    const int result = program.maximVerify.showModal();
    program.maximVerify.close();
    return result == QDialog::Accepted;
}

bool connectAtStartUp(Program &program)
{
    bool firstPrompt = true;
    for (;;) {
        const bool continued = showMaxImVerify(program);
        // Closing the very first prompt still tries the link; only after a failed attempt does
        // closing it end the start-up.
        if (!continued && !firstPrompt)
            return false;
        const LinkWrite opened = program.engine.open_link();
        if (opened)
            return true;
        const QString link = QString::fromStdString(program.link.describe());
        const QString reason = QString::fromStdString(opened.error);
        // Say which link failed, unless the reason already does.
        const QString what = reason.contains(link) ? reason : QString("Velmora could not connect to %1.\n\n%2").arg(link, reason);
        program.services.messageBox.show(
            nullptr, what + "\n\nPress OK, then Continue on the prompt to try again, or close the prompt to quit.",
            "Guider Not Reachable");
        firstPrompt = false;
    }
}

} // namespace velmora
