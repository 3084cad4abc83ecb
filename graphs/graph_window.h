#pragma once

#include "graph_canvas.h"
#include "graph_windows.h"

#include <QWidget>

#include <string>

class QLabel;

namespace velmora {

/// An error graph window: the X or Y guider error against the measurement number, on a
/// persistent canvas that is redrawn in full from the sample table at its first showing
/// and at every change of size or window state.
class GraphWindow : public QWidget {
    Q_OBJECT

public:
    GraphWindow(GraphWindows &windows, Graph graph);

    Graph graph() const { return m_graph; }

    /// Set-up: scale, remembered geometry when asked for, base caption, grid and labels.
    void setUp();
    /// Full redraw: clear, set-up, the stored curve from the starting point to the latest sample.
    void redrawAll();
    /// Opens the graph's scale dialog.
    void openScaleDialog();

    /// The no-measurement alarm's words in a band across the window's top, above the graph,
    /// which then draws in the room below; empty: no band, the graph fills the window again.
    void showAlarm(const QString &text);
    /// The band's words; empty while there is no band.
    QString alarmText() const;
    /// The rows at the top that the band takes; 0 without one.
    int bandHeight() const { return m_band; }

    /// One curve segment, as the tick draws it.
    void drawSegment(float x1, float y1, float x2, float y2, Rgb colour);
    /// A minute tick at an abscissa.
    void drawMinuteTick(float abscissa);
    /// The stored curve from row `start` to the latest sample, over what is drawn.
    void drawStoredCurve(double start);
    /// Caption with the rms error.
    void showRms(double rms);
    /// Erases the drawing.
    void clearDrawing();
    /// Takes the day's or the night's colours and draws everything again in them, from the
    /// samples: the set-up's grid and labels and the stored curve of the rows it showed, also
    /// those of a recording that has ended (scale, geometry and caption stay).
    void redrawInColours(bool night);

    /// Remembers this window's width, height, top and left.
    void rememberGeometry();
    /// Takes the remembered width, then height (nothing while nothing is remembered).
    void applyRememberedSize();

    /// What is drawn, with every operation since the last clear.
    GraphCanvas &canvas() { return m_canvas; }

protected:
    void paintEvent(QPaintEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;
    void showEvent(QShowEvent *event) override;
    void changeEvent(QEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;

private:
    GraphScale &settings();
    WindowMemory &memory();
    /// The canvas at the window's size, less the alarm's band.
    GraphCanvas &surface();
    QSize drawingSize() const;
    void styleBand();
    /// Shows what was drawn since the last call.
    void showDrawn();

    GraphWindows &m_windows;
    Program &m_program;
    const Graph m_graph;
    GraphCanvas m_canvas;
    std::string m_baseCaption; ///< caption_3 or caption_4
    std::string m_caption;     ///< the caption last given to the window
    int m_rowsShown = 0;       ///< the rows of the sample table the curve reaches
    bool m_shownOnce = false;
    bool m_inSetUp = false;    ///< the set-up's own size change does not start another redraw
    QLabel *m_alarmBand = nullptr;
    int m_band = 0;            ///< the band's height while it shows
};

/// The graph window of `graph`, created hidden with its set-up when it does not exist.
GraphWindow *graphWindow(GraphWindows &windows, Graph graph);

} // namespace velmora
