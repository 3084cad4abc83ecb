#include "graph_window.h"

#include "graph_figure.h"
#include "twips.h"
#include "window_geometry.h"

#include <QLabel>
#include <QPainter>
#include <QPaintEvent>
#include <QTextDocument>
#include <QWindowStateChangeEvent>

#include <algorithm>

namespace velmora {

namespace {

QColor qColour(Rgb colour) { return QColor(colour.r, colour.g, colour.b); }

/// The canvas's colours by day (the palette's) or at night. Read before night vision changes
/// the palette, or after it gave the day's back.
void setCanvasColours(GraphCanvas &canvas, bool night)
{
    if (night)
        canvas.setColours(qColour(NightGraphBackground), qColour(NightGraphText), true);
    else
        canvas.setColours(graphBackgroundColour(), graphTextColour(), false);
}

constexpr Qt::WindowStates SizeStates = Qt::WindowMinimized | Qt::WindowMaximized | Qt::WindowFullScreen;

} // namespace

GraphWindow::GraphWindow(GraphWindows &windows, Graph graph)
    : QWidget(nullptr, Qt::Window), m_windows(windows), m_program(windows.program), m_graph(graph),
      m_canvas(graphBackgroundColour(), graphTextColour(), font())
{
    setObjectName(graph == Graph::X ? "Form3" : "Form4");
    setAttribute(Qt::WA_OpaquePaintEvent);
    setWindowTitle(m_program.engine.axisNames().of(graph).error);
    const int top = graph == Graph::X ? 840 : 4848;
    move(twipsToPixels(168), twipsToPixels(top));
    resize(twipsToPixels(11880), twipsToPixels(3600));
    m_canvas.resize(drawingSize());
    m_alarmBand = new QLabel(this);
    m_alarmBand->setObjectName("alarm_band");
    m_alarmBand->setTextFormat(Qt::PlainText);
    m_alarmBand->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    m_alarmBand->hide();
    if (m_program.nightVision.isOn()) {
        setCanvasColours(m_canvas, true);
        m_canvas.clear();
    }
    connect(&m_program.nightVision, &NightVision::switched, this, &GraphWindow::redrawInColours);
    connect(&m_program.nightVision, &NightVision::switched, this, &GraphWindow::styleBand);
}

QSize GraphWindow::drawingSize() const { return QSize(width(), std::max(1, height() - m_band)); }

QString GraphWindow::alarmText() const { return m_band ? m_alarmBand->text() : QString(); }

void GraphWindow::styleBand()
{
    // The main window's status line wears the same during the alarm.
    m_alarmBand->setStyleSheet(m_program.nightVision.isOn()
                                   ? nightWarningStyleSheet()
                                   : QStringLiteral("QLabel { color: white; background: #b00000; font-weight: bold; "
                                                    "padding: 0px 4px; }"));
}

void GraphWindow::showAlarm(const QString &text)
{
    if (text == alarmText())
        return;
    const int band = text.isEmpty() ? 0 : QFontMetrics(m_alarmBand->font()).height() + 6;
    m_alarmBand->setText(text);
    // A tooltip has no plain-text mode of its own: the text goes in escaped, as the status line's.
    m_alarmBand->setToolTip(text.isEmpty() ? QString() : Qt::convertFromPlainText(text, Qt::WhiteSpaceNormal));
    m_alarmBand->setAccessibleName(text);
    styleBand();
    m_alarmBand->setGeometry(0, 0, width(), band);
    m_alarmBand->setVisible(band > 0);
    if (band == m_band)
        return;
    // The graph keeps its whole scale in the room left: drawn afresh from the samples it showed.
    m_band = band;
    redrawInColours(m_program.nightVision.isOn());
    update();
}

GraphScale &GraphWindow::settings() { return m_graph == Graph::X ? m_program.graphs.x : m_program.graphs.y; }

WindowMemory &GraphWindow::memory() { return m_graph == Graph::X ? m_program.graphs.x_win : m_program.graphs.y_win; }

GraphCanvas &GraphWindow::surface()
{
    // A hidden window learns of a new size only when shown; draw at the size it has now.
    m_canvas.resize(drawingSize());
    return m_canvas;
}

void GraphWindow::showDrawn()
{
    const QRect dirty = m_canvas.takeDirty();
    if (!dirty.isEmpty())
        update(dirty.translated(0, m_band));
}

void GraphWindow::setUp()
{
    const bool wasInSetUp = std::exchange(m_inSetUp, true);
    if (!isMinimized()) {
        m_canvas.setScale(setUpScale(settings()));
        if (memory().restore)
            applyRememberedGeometry(*this, memory());
    }
    m_baseCaption =
        baseCaption(m_graph, m_program.engine.settings().pixel_scale.number() != 0, m_program.engine.axisNames());
    m_caption = m_baseCaption;
    setWindowTitle(QString::fromStdString(m_caption));
    drawGraphFrame(surface(), settings().width);
    showDrawn();
    m_inSetUp = wasInSetUp;
}

void GraphWindow::redrawAll()
{
    clearDrawing();
    if (isVisible() && !isMinimized())
        repaint();
    setUp();
    GraphScale &scale = settings();
    if (scale.start == 0)
        scale.start = 1;
    drawStoredRows(surface(), m_program.engine.sampleTable(), m_graph, scale.start, m_program.engine.sampleCount());
    m_rowsShown = m_program.engine.sampleCount();
    showDrawn();
    memory().restore = false;
}

void GraphWindow::openScaleDialog()
{
    memory().restore = true;
    m_windows.scaleDialog(m_graph).show();
}

void GraphWindow::drawSegment(float x1, float y1, float x2, float y2, Rgb colour)
{
    surface().line(x1, y1, x2, y2, colour);
    m_rowsShown = std::max(m_rowsShown, int(x2) + 1); // row r stands at abscissa r - 1
    showDrawn();
}

void GraphWindow::drawMinuteTick(float abscissa)
{
    velmora::drawMinuteTick(surface(), abscissa);
    showDrawn();
}

void GraphWindow::drawStoredCurve(double start)
{
    drawStoredRows(surface(), m_program.engine.sampleTable(), m_graph, start, m_program.engine.sampleCount());
    m_rowsShown = std::max(m_rowsShown, m_program.engine.sampleCount());
    showDrawn();
}

void GraphWindow::showRms(double rms)
{
    // The caption changes only when the printed rms does.
    std::string caption = rmsCaption(m_baseCaption, rms);
    if (caption == m_caption)
        return;
    m_caption = std::move(caption);
    setWindowTitle(QString::fromStdString(m_caption));
}

void GraphWindow::clearDrawing()
{
    surface().clear();
    m_rowsShown = 0;
    showDrawn();
}

void GraphWindow::redrawInColours(bool night)
{
    // What the graph showed, not what the engine counts: End Recording leaves its curve up
    // with the count back at 0.
    const int rows = m_rowsShown;
    setCanvasColours(m_canvas, night);
    clearDrawing();
    drawGraphFrame(surface(), settings().width);
    drawStoredRows(surface(), m_program.engine.sampleTable(), m_graph, settings().start, rows);
    m_rowsShown = rows;
    showDrawn();
}

void GraphWindow::rememberGeometry() { rememberWindowGeometry(*this, memory()); }

void GraphWindow::applyRememberedSize() { velmora::applyRememberedSize(*this, memory()); }

void GraphWindow::paintEvent(QPaintEvent *event)
{
    QPainter painter(this);
    // The canvas stands below the alarm's band, when there is one.
    const QRect source = event->rect().translated(0, -m_band).intersected(m_canvas.image().rect());
    if (!source.isEmpty())
        painter.drawImage(source.translated(0, m_band), m_canvas.image(), source);
}

void GraphWindow::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    m_alarmBand->setGeometry(0, 0, width(), m_band);
    m_canvas.resize(drawingSize());
    if (m_shownOnce && !m_inSetUp && isVisible())
        redrawAll();
}

void GraphWindow::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (!m_shownOnce) {
        m_shownOnce = true;
        redrawAll();
    }
}

void GraphWindow::changeEvent(QEvent *event)
{
    QWidget::changeEvent(event);
    if (event->type() != QEvent::WindowStateChange || !m_shownOnce || m_inSetUp)
        return;
    const auto *change = static_cast<QWindowStateChangeEvent *>(event);
    if ((change->oldState() & SizeStates) != (windowState() & SizeStates))
        redrawAll();
}

void GraphWindow::mouseDoubleClickEvent(QMouseEvent *event)
{
    QWidget::mouseDoubleClickEvent(event);
    openScaleDialog();
}

GraphWindow *graphWindow(GraphWindows &windows, Graph graph) { return windows.graph(graph).get(); }

} // namespace velmora
