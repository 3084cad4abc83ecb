#pragma once

#include "dash_pattern.h"
#include "drawing_surface.h"
#include "night_graph.h"
#include "pixel_transform.h"
#include "span_line_drawer.h"

#include <QColor>
#include <QFont>
#include <QFontMetricsF>
#include <QHash>
#include <QImage>
#include <QPainter>
#include <QRect>
#include <QStaticText>

#include <optional>
#include <vector>

namespace velmora {

/// The graph windows' background: the palette's nearest to the text of an active title bar.
QColor graphBackgroundColour();
/// The graph windows' text colour.
QColor graphTextColour();

/// A persistent picture with a user scale: what is drawn stays until it is cleared, whether
/// the window that shows it is covered, hidden or minimized. When a test asks for it, every
/// operation is also kept, in user coordinates, so it can read what was drawn since the last
/// clear; the running program keeps none.
class GraphCanvas : public DrawingSurface {
public:
    GraphCanvas(QColor background, QColor textColour, QFont font);
    ~GraphCanvas() override;

    /// Whether canvases keep their operations (for every canvas of the process; off at start).
    static void keepOperations(bool keep);

    /// Fits the picture to a new pixel size, keeping what fits; new parts show the background.
    void resize(QSize size);
    /// Erases the picture and the kept operations.
    void clear();
    /// The colours of what is drawn from the next clear on: background, text and, at night,
    /// every line through nightLineStyle. The kept operations keep the figure's colours.
    void setColours(QColor background, QColor textColour, bool night);

    /// The picture, with every operation so far on it.
    const QImage &image();
    /// The operations since the last clear, in order, while operations are kept.
    const std::vector<DrawOp> &ops() const { return m_ops; }
    /// The part of the picture changed since the last call (empty when none).
    QRect takeDirty();
    /// Where a point in user coordinates lands in the picture.
    QPointF toPixels(float x, float y) const { return m_transform.toPixels(x, y); }

    void setScale(const UserScale &scale) override
    {
        m_scale = scale;
        m_transform.rescale(m_scale, m_image.width(), m_image.height());
        m_lastEnd.reset();
    }
    UserScale scale() const override { return m_scale; }
    void line(float x1, float y1, float x2, float y2, Rgb colour) override;
    void curve(const CurvePoints &points, Rgb colour) override;
    void text(float x, float y, const std::string &text) override;
    double lastVisibleAbscissa() const override;

private:
    QPainter &painter();
    void finishPainting();

    QImage m_image;
    QPainter m_painter;
    bool m_painting = false; ///< m_painter is active on m_image
    QColor m_background, m_textColour;
    bool m_night = false;
    DashPattern m_dashes; ///< the pattern of dashed curves (at night, the third sequence)
    QFont m_font;
    QFontMetricsF m_metrics;
    /// The texts drawn so far, laid out once with their widths: a redraw draws the same few
    /// labels again, and laying one out (shaping it) costs more than drawing it.
    struct PreparedText {
        QStaticText text;
        qreal width;
    };
    const PreparedText &prepared(const QString &characters);
    QHash<QString, PreparedText> m_texts;
    UserScale m_scale;
    PixelTransform m_transform; ///< m_scale on the picture's size
    std::vector<DrawOp> m_ops;
    SpanLineDrawer m_lines{m_image};
    QRect m_dirty;
    /// The last line's second end, and where it landed: the next line of a curve starts there.
    struct End {
        float x, y;
        QPointF pixels;
    };
    std::optional<End> m_lastEnd;
};

} // namespace velmora
