#pragma once

#include "drawing_surface.h"
#include "night_graph.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QRect>

#include <vector>

namespace velmora {

/// The graph windows' background: the palette's nearest to the text of an active title bar.
QColor graphBackgroundColour();
/// The graph windows' text colour.
QColor graphTextColour();

/// A persistent picture with a user scale: what is drawn stays until it is cleared, whether
/// the window that shows it is covered, hidden or minimized. Every operation is also kept,
/// in user coordinates, so tests and reviews can read what was drawn since the last clear.
class GraphCanvas : public DrawingSurface {
public:
    GraphCanvas(QColor background, QColor textColour, QFont font);
    ~GraphCanvas() override;

    /// Fits the picture to a new pixel size, keeping what fits; new parts show the background.
    void resize(QSize size);
    /// Erases the picture and the kept operations.
    void clear();
    /// The colours of what is drawn from the next clear on: background, text and, at night,
    /// every line through nightLineStyle. The kept operations keep the figure's colours.
    void setColours(QColor background, QColor textColour, bool night);

    /// The picture, with every operation so far on it.
    const QImage &image();
    /// The operations since the last clear, in order.
    const std::vector<DrawOp> &ops() const { return m_ops; }
    /// The part of the picture changed since the last call (empty when none).
    QRect takeDirty();
    /// Where a point in user coordinates lands in the picture.
    QPointF toPixels(float x, float y) const;

    void setScale(const UserScale &scale) override { m_scale = scale; }
    UserScale scale() const override { return m_scale; }
    void line(float x1, float y1, float x2, float y2, Rgb colour) override;
    void text(float x, float y, const std::string &text) override;

private:
    QPainter &painter();
    void finishPainting();
    /// A dashed line whose pattern goes on along a curve drawn segment by segment.
    void dashedLine(QPointF from, QPointF to, QRgb colour);

    QImage m_image;
    QPainter m_painter;
    QColor m_background, m_textColour;
    bool m_night = false;
    double m_dashPhase = 0; ///< how far into the dash pattern the last dashed line ended
    QPointF m_dashEnd{-1e9, -1e9};
    QFont m_font;
    QFontMetricsF m_metrics;
    UserScale m_scale;
    std::vector<DrawOp> m_ops;
    QRect m_dirty;
};

} // namespace velmora
