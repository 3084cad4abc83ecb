#include "maxim_verify.h"

#include "twips.h"

#include <QGuiApplication>
#include <QLabel>
#include <QPushButton>
#include <QScreen>

namespace velmora {

MaxIm_Verify::MaxIm_Verify(QWidget *parent) : QDialog(parent)
{
    setWindowTitle("Run MaxIm");
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);

    Label1 = new QLabel("Make sure that MaxIm is already running before clicking CONTINUE", this);
    QFont labelFont("MS Sans Serif");
    labelFont.setPointSizeF(9.6);
    labelFont.setBold(true);
    Label1->setFont(labelFont);
    Label1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    Label1->setWordWrap(true);
    QPalette palette = Label1->palette();
    palette.setColor(QPalette::WindowText, QColor(255, 0, 0));
    Label1->setPalette(palette);

    Command1 = new QPushButton("Continue", this);
    QFont buttonFont("MS Sans Serif");
    buttonFont.setPointSizeF(13.8);
    buttonFont.setBold(true);
    Command1->setFont(buttonFont);
    Command1->setAccessibleName("Continue");
    Command1->setDefault(true);
    connect(Command1, &QPushButton::clicked, this, &MaxIm_Verify::Command1_Click);

    // Design size, replaced by the load step before the prompt is seen.
    resize(twipsToPixels(5100), twipsToPixels(3036));
    Form_Load();
}

void MaxIm_Verify::Form_Load()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const QRect area = screen ? screen->geometry() : QRect(0, 0, 1024, 768);

    const int width = int(0.45 * area.width());
    const int height = int(0.25 * area.height());
    m_outer = QSize(width, height);
    resize(width, height); // corrected for the frame once it is known (showEvent)
    move(area.x() + (area.width() - width) / 2, area.y() + (area.height() - height) / 2);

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
    // The layout gives the outer size; the frame comes out of it, not on top of it.
    const QMargins frame(geometry().left() - frameGeometry().left(), geometry().top() - frameGeometry().top(),
                         frameGeometry().right() - geometry().right(), frameGeometry().bottom() - geometry().bottom());
    const QSize client = m_outer.shrunkBy(frame);
    if (client != size())
        setFixedSize(client);
    else
        setFixedSize(size());
}

void MaxIm_Verify::Command1_Click() { accept(); }

bool showMaxImVerify(Program &program)
{
    program.maximVerify.setFactory([] { return new MaxIm_Verify; });
    const int result = program.maximVerify.showModal();
    program.maximVerify.close();
    return result == QDialog::Accepted;
}

} // namespace velmora
