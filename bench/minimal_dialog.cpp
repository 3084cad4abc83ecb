// The yardstick for start-up: the least a Qt Widgets program does to show one dialog.
#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

int main(int argc, char **argv)
{
    QApplication app(argc, argv);
    QDialog dialog;
    dialog.setWindowTitle("Run MaxIm");
    auto *layout = new QVBoxLayout(&dialog);
    layout->addWidget(new QLabel("Make sure that MaxIm is already running before clicking CONTINUE"));
    auto *button = new QPushButton("Continue");
    layout->addWidget(button);
    QObject::connect(button, &QPushButton::clicked, &dialog, &QDialog::accept);
    return dialog.exec() == QDialog::Accepted ? 0 : 1;
}
