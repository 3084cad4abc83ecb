/*
 * Asks the user to start the guider, then opens the link, repeating both until the link opens or
 * the user gives up. connectAtStartUp drives the loop: showStartupPrompt runs one modal prompt and
 * tells Continue from a close by the frame, and the engine then tries the link. The prompt takes
 * its size from the screen in the constructor and corrects it after being shown, when the window
 * frame's thickness can be measured.
 */
#include "startup_prompt.h"

#include "twips.h"

#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QTimer>

namespace velmora {

StartupPrompt::StartupPrompt(const QString &guider, QWidget *parent) : QDialog(parent)
{
    setObjectName("MaxIm_Verify");
    setWindowTitle(QStringLiteral("Run %1").arg(guider));
    // CustomizeWindowHint drops the default title bar buttons, so the title and the close button
    // have to be asked for by name.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                   | Qt::MSWindowsFixedSizeDialogHint);

    m_label = new QLabel(QStringLiteral("Make sure that %1 is already running before clicking CONTINUE").arg(guider), this);
    m_label->setObjectName("Label1");
    m_label->setFont(sansSerif(9.6, true));
    m_label->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    m_label->setWordWrap(true);
    QPalette palette = m_label->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    m_label->setPalette(palette);

    m_continue = new QPushButton("Continue", this);
    m_continue->setObjectName("Command1");
    m_continue->setFont(sansSerif(13.8, true));
    m_continue->setAccessibleName("Continue");
    m_continue->setDefault(true);
    connect(m_continue, &QPushButton::clicked, this, &StartupPrompt::proceed);

    // Design size, replaced by the load step before the prompt is seen.
    resize(twipsToPixels(5100), twipsToPixels(3036));
    fitToScreen();
}

void StartupPrompt::fitToScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a screen, 1024 by 768 is assumed. That gives an outer size of 460 by 192 at (282,
    // 288), a label 368 by 96 at x 46, and a button 230 by 28 at (115, 112). The int casts cut
    // fractions off: 460.8 becomes 460.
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
    m_label->setGeometry(width / 2 - labelWidth / 2, twipsToPixels(240), labelWidth, labelHeight);
    m_continue->setGeometry(width / 2 - buttonWidth / 2, int(height / 1.7), buttonWidth, buttonHeight);
}

void StartupPrompt::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Fixes the size at once, so the user cannot resize the prompt while the frame is still
    // unknown.
    setFixedSize(size());
    fitFrame(20);
}

void StartupPrompt::fitFrame(int triesLeft)
{
    // The layout gives the outer size, frame included. A window manager tells the frame only
    // after the window is mapped, so look again for a moment until it is known.
    const QRect outer = frameGeometry();
    const QRect client = geometry();
    // The frame's thickness on each side. With 8 pixels left, right and below and 31 above, an
    // outer 460 by 192 leaves a client area of 444 by 153.
    const QMargins frame(client.left() - outer.left(), client.top() - outer.top(), outer.right() - client.right(),
                         outer.bottom() - client.bottom());
    if (frame.isNull()) {
        // Twenty retries 25 ms apart give about half a second. A window that still shows no frame
        // keeps the full outer size as its client size. With this as the timer's context, a
        // destroyed prompt gets no late call.
        if (triesLeft > 0)
            QTimer::singleShot(25, this, [this, triesLeft] { fitFrame(triesLeft - 1); });
        return;
    }
    setFixedSize(m_outer.shrunkBy(frame));
    move(m_outerPos);
}

void StartupPrompt::keyPressEvent(QKeyEvent *event)
{
    // Escape would close the prompt as its frame does; only Continue or the frame may.
    if (event->key() == Qt::Key_Escape)
        return;
    QDialog::keyPressEvent(event);
}

void StartupPrompt::proceed() { accept(); }

bool showStartupPrompt(ProgramWindows &windows)
{
    const QString guider = QString::fromUtf8(linkChoice(windows.guider.run.kind).promptName);
    // Captures the name by value, because the factory stays installed after this function returns.
    windows.startupPrompt.setFactory([guider] { return new StartupPrompt(guider); });
    const int result = windows.startupPrompt.showModal();
    windows.startupPrompt.close();
    return result == QDialog::Accepted;
}

bool connectAtStartUp(ProgramWindows &windows)
{
    Program &program = windows.program;
    bool firstPrompt = true;
    for (;;) {
        const bool continued = showStartupPrompt(windows);
        // Closing the first prompt by its frame does not quit: the link is still tried once. After
        // a failed attempt, closing the prompt gives up.
        if (!continued && !firstPrompt)
            return false;
        const OpenResult opened = program.engine.openLink();
        if (opened)
            return true;
        const QString link = QString::fromStdString(program.link.describe());
        const QString reason = QString::fromStdString(opened.error);
        // Say which link failed, unless the reason already does.
        const QString what = reason.contains(link) ? reason : QString("Velmora could not connect to %1.\n\n%2").arg(link, reason);
        // The message has no parent window, since showStartupPrompt has already closed the prompt.
        program.services.messageBox.show(
            nullptr, what + "\n\nPress OK, then Continue on the prompt to try again, or close the prompt to quit.",
            "Guider Not Reachable");
        firstPrompt = false;
    }
}

} // namespace velmora
