#pragma once

#include <QGlyphRun>
#include <QPixmap>
#include <QPointer>
#include <QTextLayout>
#include <QWidget>

#include <memory>

class QLineEdit;
class QStyleOptionFrame;

namespace velmora {

class GlyphStamps;
class PlainGlyphs;

/// A readout of the main window. It looks like the style's single-line text box showing the
/// same text at the same place, but a new text costs only the repaint of its text area: an
/// opaque widget inside the frame, painted from a cached picture of the panel, so neither the
/// frame nor anything beneath the box repaints.
///
/// It stays a text box for the user: Tab reaches it, Ctrl+C and the context menu's Copy copy
/// its text, a screen reader reads its caption and text, and typing opens a line edit over it
/// (nothing reads what was typed; the next setText replaces it).
class ReadoutBox : public QWidget {
    Q_OBJECT

public:
    explicit ReadoutBox(QWidget *parent = nullptr);

    /// What the box shows (while the user types, what was typed).
    QString text() const;
    /// Shows `text`; the text already shown does nothing, unless the user typed over it.
    void setText(const QString &text);
    /// True from the user's first keystroke in the box until the next setText.
    bool holdsTypedText() const { return m_typed; }
    /// The line edit that takes the user's typing, while it is open.
    QLineEdit *editor() const;

    /// Whether numbers are drawn from their known glyphs, without the text shaper, and put
    /// together from the glyphs' stamps (the default); off, every new text is shaped and its
    /// glyphs blended, for a benchmark to compare.
    static void setPlainNumbers(bool on);

    /// Puts the whole text on the clipboard.
    void copy() const;

    /// Where the text is drawn, in the box's coordinates: all that a new text repaints.
    QRect textArea() const;
    /// Where the character at `offset` is drawn, in the box's coordinates.
    QRect characterRect(int offset) const;
    /// The character at a point of the box, or -1.
    int offsetAt(QPoint point) const;

protected:
    bool event(QEvent *event) override;
    void paintEvent(QPaintEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    void contextMenuEvent(QContextMenuEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    QStyleOptionFrame panelOption() const;
    /// The style's contents rectangle of a line edit of this size (and the text's line in it).
    QRect contentsArea() const;
    /// The panel and frame as the style draws a line edit's; drawn again only after a change
    /// of size, palette, style, focus or enabled state.
    const QPixmap &panel();
    void paintTextArea(const QRegion &dirty);
    /// Puts a plain number on a plain panel together from its glyphs' stamps in the canvas, a
    /// picture of the text area; false when that cannot give the painter's own pixels.
    bool putTogetherFromStamps();
    /// Copies the canvas's `dirty` part to the screen.
    void showCanvas(const QRegion &dirty);
    /// Finds where the text's top-left corner goes, as a line edit puts it; a plain number
    /// becomes a glyph run, anything else is shaped.
    void layOutText() const;
    /// What of the text area the new text changes, against the plain number laid out before.
    QRect changedSince(const QString &before) const;
    /// Whether a plain number ending at `end` fits the text's line (else it is shaped, and
    /// scrolled as in a line edit).
    bool fitsItsLine(qreal end) const;
    /// Lays the text out as a line edit does (for drawing a text that is not a plain number,
    /// and for finding characters).
    void shapeText() const;
    void openEditor();
    void closeEditor();

    QString m_text;
    bool m_typed = false;
    QPointer<QLineEdit> m_editor;

    QWidget *m_textArea = nullptr;
    QPixmap m_panel;
    bool m_panelStale = true;
    QImage m_areaPicture; // the panel's text area, when opaque at one device pixel a pixel
    QRgb m_areaColour = 0; // the colour of most of it
    std::shared_ptr<GlyphStamps> m_stamps;
    QImage m_canvas; // the text area with the text, as last put together
    QRect m_canvasStale; // what of it a new text has changed since
    QPointF m_canvasOrigin;
    bool m_canvasDrawn = false; // it holds the text as last put together, but for m_canvasStale
    mutable QRect m_contentsArea;
    mutable QRect m_lineRect; // where the text's line goes
    mutable int m_fontAscent = 0;
    mutable bool m_areaStale = true;
    mutable QTextLayout m_layout;
    mutable bool m_shapeStale = true;
    mutable std::shared_ptr<const PlainGlyphs> m_plainGlyphs;
    mutable bool m_glyphsStale = true;
    mutable QGlyphRun m_plainRun;
    mutable bool m_plain = false;
    mutable QPointF m_textOrigin;
    mutable bool m_textStale = true;
};

} // namespace velmora
