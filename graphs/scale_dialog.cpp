#include "scale_dialog.h"

#include "graph_window.h"
#include "numbers.h"
#include "setup_dialog_api.h"
#include "twips.h"

#include <QCloseEvent>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTimer>

namespace velmora {

namespace {

QLineEdit *makeBox(QWidget *parent, const char *name, int top)
{
    auto *box = new QLineEdit(parent);
    box->setObjectName(name);
    box->setGeometry(twipsRect(1800, top, 1500, 420));
    box->setFont(sansSerif(12, true));
    return box;
}

QLabel *makeLabel(QWidget *parent, const char *name, const char *caption, QRect rect, bool bold)
{
    auto *label = new QLabel(caption, parent);
    label->setObjectName(name);
    label->setGeometry(rect);
    label->setFont(sansSerif(9.6, bold));
    label->lower(); // a label that runs under a box must not take the box's clicks
    return label;
}

QPushButton *makeButton(QWidget *parent, const char *name, const char *caption, int left)
{
    auto *button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(twipsRect(left, 2040, 1700, 800));
    button->setFont(sansSerif(9.6, true));
    return button;
}

} // namespace

ScaleDialog::ScaleDialog(GraphWindows &windows, Graph graph)
    : QWidget(nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint
                           | Qt::MSWindowsFixedSizeDialogHint),
      m_windows(windows), m_program(windows.program), m_graph(graph)
{
    const bool x = graph == Graph::X;
    setObjectName(x ? "Form5" : "Form6");
    setWindowTitle(m_program.engine.axisNames().of(graph).scaleDialog);
    setFixedSize(twipsRect(0, 0, 4608, 3120).size());

    // Created in tab order: width, height, start, Re-Draw, Cancel.
    m_width = makeBox(this, x ? "x_size_x" : "x_size_y_new", 240);
    m_height = makeBox(this, x ? "x_ht" : "x_ht_y", 720);
    m_start = makeBox(this, x ? "start_value_x" : "start_value_y_new", 1200);
    m_redraw = makeButton(this, x ? "redraw" : "redraw_y", "Re-Draw Graph", 240);
    m_cancel = makeButton(this, "cancel_graph", "Cancel", 2280);
    // Each box is announced by its label's caption.
    const struct {
        QLineEdit *box;
        const char *name, *caption;
        QRect place;
    } labels[] = {
        {m_width, "Label1(6)", "Graph Width", twipsRect(120, 360, 1695, 255)},
        {m_height, "Label1(7)", "Graph Height", twipsRect(120, 840, 1695, 255)},
        {m_start, "Label1(0)", "Starting Point", twipsRect(120, 1320, 1815, 255)},
    };
    for (const auto &l : labels) {
        makeLabel(this, l.name, l.caption, l.place, false)->setBuddy(l.box);
        l.box->setAccessibleName(QString::fromLatin1(l.caption));
    }
    m_redraw->setAccessibleName(m_redraw->text());
    m_cancel->setAccessibleName(m_cancel->text());
    m_units = makeLabel(this, "pixunits", "pixels", twipsRect(3380, x ? 840 : 810, 852, 252), true);

    for (QWidget *w : std::initializer_list<QWidget *>{m_width, m_height, m_start, m_redraw, m_cancel})
        w->installEventFilter(this);
    connect(m_redraw, &QPushButton::clicked, this, [this] { redraw(); });
    connect(m_cancel, &QPushButton::clicked, this, [this] { cancel(); });
    m_width->setFocus();
}

ScaleDialog::~ScaleDialog()
{
    // The boxes outlive this part of the object; their last focus change must not reach us.
    for (QWidget *w : std::initializer_list<QWidget *>{m_width, m_height, m_start, m_redraw, m_cancel})
        w->removeEventFilter(this);
}

GraphScale &ScaleDialog::settings() { return m_graph == Graph::X ? m_program.graphs.x : m_program.graphs.y; }

QLineEdit *ScaleDialog::box(ScaleField field) const
{
    switch (field) {
    case ScaleField::Width: return m_width;
    case ScaleField::Height: return m_height;
    case ScaleField::Start: break;
    }
    return m_start;
}

double ScaleDialog::value(ScaleField field) const { return leadingNumber(box(field)->text().toStdString()); }

void ScaleDialog::setBox(ScaleField field, double value)
{
    box(field)->setText(QString::fromStdString(plainNumberText(value)));
}

void ScaleDialog::load()
{
    GraphScale &s = settings();
    setBox(ScaleField::Start, s.start);
    m_backup.start = s.start;
    setBox(ScaleField::Height, s.height);
    m_backup.height = s.height;
    setBox(ScaleField::Width, s.width);
    m_backup.width = s.width;
    m_units->setText(setupPixelScalingTicked(m_windows.setup) ? "arcsec" : "pixels");
}

void ScaleDialog::check(ScaleField field, bool onFocusLoss)
{
    // A check's own message box and focus change start no second check.
    if (m_checking)
        return;
    m_checking = true;
    QPointer<ScaleDialog> self(this);
    QLineEdit *b = box(field);
    const ScaleCheck result =
        checkScaleEntry(m_graph, field, b->text().toStdString(), settings(), m_program.engine.sampleCount());
    if (result.message) {
        m_program.services.messageBox.show(this, QString::fromStdString(result.message->text),
                                           QString::fromStdString(result.message->title));
        if (!self) // closed while the message was up
            return;
        b->setFocus(Qt::OtherFocusReason);
    }
    if (result.boxText)
        b->setText(QString::fromStdString(*result.boxText));
    m_checking = false;
    if (result.message && onFocusLoss) {
        // The press that moved the focus acts no further: the box has the focus back.
        m_cancelPress = true;
        QTimer::singleShot(0, this, [this] { m_cancelPress = false; });
    }
}

void ScaleDialog::cancel()
{
    GraphScale &s = settings();
    if (m_graph == Graph::X) {
        s.width = m_backup.width;
        s.height = m_backup.height;
        s.start = m_backup.start;
        m_windows.xScaleDialog.close();
        m_windows.xScaleDialog.hide(); // comes back loaded, hidden
    } else {
        s.start = m_backup.start;
        s.height = m_backup.height;
        s.width = m_backup.width;
        m_windows.yScaleDialog.close();
        m_windows.yScaleDialog.hide();
    }
}

bool ScaleDialog::eventFilter(QObject *watched, QEvent *event)
{
    if (m_cancelPress && (event->type() == QEvent::MouseButtonPress || event->type() == QEvent::MouseButtonDblClick)
        && qobject_cast<QPushButton *>(watched)) {
        m_cancelPress = false;
        return true;
    }
    auto *b = qobject_cast<QLineEdit *>(watched);
    const ScaleField field = b == m_width ? ScaleField::Width : b == m_height ? ScaleField::Height : ScaleField::Start;
    if (b && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key == Qt::Key_Return || key == Qt::Key_Enter)
            check(field, false); // the key goes on to the box
    } else if (b && event->type() == QEvent::FocusOut) {
        // Only a move of the focus within the dialog counts, not the dialog losing it.
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason && isVisible())
            check(field, true);
    }
    return QWidget::eventFilter(watched, event);
}

void ScaleDialog::closeEvent(QCloseEvent *event)
{
    // The close box runs none of the dialog's steps.
    for (QLineEdit *b : {m_width, m_height, m_start})
        b->removeEventFilter(this);
    QWidget::closeEvent(event);
}

void ScaleDialog::redraw()
{
    if (m_graph == Graph::X)
        redrawX();
    else
        redrawY();
}

void ScaleDialog::redrawX()
{
    GraphState &g = m_program.graphs;
    graphWindow(m_windows, Graph::X)->rememberGeometry();
    g.x_win.restore = true;
    m_windows.xGraph.close();
    g.x.height = value(ScaleField::Height);
    setBox(ScaleField::Width, value(ScaleField::Width));
    setBox(ScaleField::Start, value(ScaleField::Start));
    g.x.width = value(ScaleField::Width);
    g.x.start = value(ScaleField::Start);
    GraphWindow *window = graphWindow(m_windows, Graph::X); // anew, at the remembered place
    window->rememberGeometry();
    if (value(ScaleField::Start) == 0)
        box(ScaleField::Start)->setText("1");
    window->drawStoredCurve(value(ScaleField::Start));
    m_windows.xScaleDialog.close();
    m_windows.xGraph.show();
}

void ScaleDialog::redrawY()
{
    GraphState &g = m_program.graphs;
    graphWindow(m_windows, Graph::Y)->rememberGeometry();
    g.y_win.restore = true;
    m_windows.yGraph.close();
    g.y.start = value(ScaleField::Start);
    setBox(ScaleField::Height, value(ScaleField::Height));
    g.y.height = value(ScaleField::Height);
    g.y.width = value(ScaleField::Width);
    graphWindow(m_windows, Graph::Y)->rememberGeometry(); // anew, at the remembered place
    m_windows.yGraph.show();
    if (g.y.start == 0)
        g.y.start = 1;
    graphWindow(m_windows, Graph::Y)->drawStoredCurve(g.y.start);
    m_windows.yScaleDialog.close();
}

} // namespace velmora
