#include "readout_box.h"

#include "glyph_stamps.h"
#include "plain_glyphs.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QPainter>
#include <QPaintEvent>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QTextLine>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <utility>

namespace velmora {

namespace {

// A line edit's text stands this far inside its contents rectangle.
constexpr int HorizontalMargin = 2;

bool plainNumbers = true;

/// A readout's text area: a widget of its own, so that a new text repaints it alone.
class TextArea : public QWidget {
public:
    using QWidget::QWidget;

    /// While it paints, the image its painting goes straight into (the window's backing store)
    /// and its place there; null when it goes elsewhere or through a painter (a grab, a
    /// proxy in a scene), at another scale, or into pixels not of 32 bits.
    QImage *paintedImage(QPoint &place) const
    {
        if (sharedPainter())
            return nullptr;
        QPoint redirection;
        QPaintDevice *device = redirected(&redirection);
        if (!device || device->devType() != QInternal::Image)
            return nullptr;
        auto *image = static_cast<QImage *>(device);
        const QImage::Format format = image->format();
        if (image->devicePixelRatio() != 1
            || (format != QImage::Format_RGB32 && format != QImage::Format_ARGB32
                && format != QImage::Format_ARGB32_Premultiplied))
            return nullptr;
        place = -redirection;
        return image;
    }
};

/// What a screen reader sees of a readout: an editable text with its caption as the name and
/// its text as the value, read through the text interface.
class ReadoutAccessible : public QAccessibleWidget, public QAccessibleTextInterface {
public:
    explicit ReadoutAccessible(ReadoutBox *box) : QAccessibleWidget(box, QAccessible::EditableText) {}

    ReadoutBox *box() const { return static_cast<ReadoutBox *>(widget()); }

    QString text(QAccessible::Text t) const override
    {
        return t == QAccessible::Value ? box()->text() : QAccessibleWidget::text(t);
    }
    // The text area inside is the box's own; the line edit that takes typing is the one child.
    int childCount() const override { return box()->editor() ? 1 : 0; }
    QAccessibleInterface *child(int index) const override
    {
        QLineEdit *editor = box()->editor();
        return index == 0 && editor ? QAccessible::queryAccessibleInterface(editor) : nullptr;
    }
    int indexOfChild(const QAccessibleInterface *child) const override
    {
        return child && box()->editor() && child->object() == box()->editor() ? 0 : -1;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s = QAccessibleWidget::state();
        s.editable = true;
        s.selectableText = true;
        return s;
    }
    void *interface_cast(QAccessible::InterfaceType type) override
    {
        if (type == QAccessible::TextInterface)
            return static_cast<QAccessibleTextInterface *>(this);
        return QAccessibleWidget::interface_cast(type);
    }

    // The text interface: the whole text, no selection, the cursor at its start.
    void selection(int, int *startOffset, int *endOffset) const override { *startOffset = *endOffset = 0; }
    int selectionCount() const override { return 0; }
    void addSelection(int, int) override {}
    void removeSelection(int) override {}
    void setSelection(int, int, int) override {}
    int cursorPosition() const override { return 0; }
    void setCursorPosition(int) override {}
    QString text(int startOffset, int endOffset) const override
    {
        const QString all = box()->text();
        if (startOffset < 0 || endOffset < startOffset || startOffset > all.size())
            return QString();
        return all.mid(startOffset, endOffset - startOffset);
    }
    int characterCount() const override { return int(box()->text().size()); }
    QRect characterRect(int offset) const override
    {
        const QRect local = box()->characterRect(offset);
        return local.isNull() ? QRect() : QRect(box()->mapToGlobal(local.topLeft()), local.size());
    }
    int offsetAtPoint(const QPoint &point) const override { return box()->offsetAt(box()->mapFromGlobal(point)); }
    void scrollToSubstring(int, int) override {}
    QString attributes(int offset, int *startOffset, int *endOffset) const override
    {
        *startOffset = *endOffset = offset;
        return QString();
    }
};

QAccessibleInterface *readoutAccessible(const QString &className, QObject *object)
{
    if (className == QLatin1String(ReadoutBox::staticMetaObject.className()) && object && object->isWidgetType())
        return new ReadoutAccessible(static_cast<ReadoutBox *>(object));
    return nullptr;
}

/// What the box stands on: the background of the nearest parent that paints one.
QBrush background(const QWidget *box)
{
    for (const QWidget *w = box->parentWidget(); w; w = w->parentWidget()) {
        if (w->isWindow() || w->autoFillBackground())
            return w->palette().brush(w->backgroundRole());
    }
    return box->palette().brush(QPalette::Window);
}

/// Typing starts with a key that makes or removes a character.
bool startsTyping(const QKeyEvent &key)
{
    if (key.modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier))
        return false;
    if (key.key() == Qt::Key_Backspace || key.key() == Qt::Key_Delete)
        return true;
    return !key.text().isEmpty() && key.text().front().isPrint();
}

} // namespace

ReadoutBox::ReadoutBox(QWidget *parent) : QWidget(parent)
{
    static const bool accessible = (QAccessible::installFactory(readoutAccessible), true);
    (void)accessible;
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    setCursor(Qt::IBeamCursor);
    m_layout.setCacheEnabled(true); // as a line edit's: the glyphs are kept for the repaints
    // The text has a widget of its own, opaque: a new text repaints it alone, nothing beneath.
    m_textArea = new TextArea(this);
    m_textArea->setAttribute(Qt::WA_OpaquePaintEvent);
    m_textArea->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_textArea->installEventFilter(this);
}

void ReadoutBox::setText(const QString &text)
{
    if (m_editor) {
        // The update replaces what the user typed; the user may go on typing.
        if (m_editor->text() != text)
            m_editor->setText(text);
        m_text = text;
        return;
    }
    m_typed = false;
    if (text == m_text)
        return;
    const QString before = std::exchange(m_text, text);
    // What is laid out now is the text before: a plain number compares with it.
    const bool wasPlain = m_plain && !m_textStale;
    m_textStale = m_shapeStale = true;
    const QRect changed = wasPlain ? changedSince(before) : m_textArea->rect();
    m_canvasStale |= changed;
    m_textArea->update(changed);
    if (QAccessible::isActive()) {
        QAccessibleTextUpdateEvent changed(this, 0, before, m_text);
        QAccessible::updateAccessibility(&changed);
    }
}

QRect ReadoutBox::changedSince(const QString &before) const
{
    // Glyphs up to the first changed one stay where they were, as they were: the text area
    // repaints from where that one's ink may begin (everything in it is drawn again, so a
    // neighbour's ink reaching in is too). Worked out from the known steps alone: the new
    // number is laid out when it is drawn. Anything but a plain number that fits repaints
    // whole.
    const QRect whole = m_textArea->rect();
    qsizetype first = 0;
    while (first < before.size() && first < m_text.size() && before[first] == m_text[first])
        ++first;
    qreal placeBefore = 0;
    qreal endBefore = 0;
    qreal place = 0;
    qreal end = 0;
    if (!plainNumbers || !m_plainGlyphs || !m_plainGlyphs->measure(before, first, placeBefore, endBefore)
        || !m_plainGlyphs->measure(m_text, first, place, end) || !fitsItsLine(end))
        return whole;
    // The first changed glyph may stand elsewhere than the one it replaces (a pair kerned
    // differently): the repaint starts at the nearer of the two.
    if (first < before.size())
        place = first < m_text.size() ? std::min(place, placeBefore) : placeBefore;
    const int left = int(std::floor(m_textOrigin.x() + place + m_plainGlyphs->inkLeft())) - 1 - m_textArea->x();
    return left <= 0 ? whole : QRect(left, 0, whole.width() - left, whole.height());
}

bool ReadoutBox::fitsItsLine(qreal end) const
{
    return qRound(end + m_plainGlyphs->overhang()) + 1 <= m_lineRect.width();
}

void ReadoutBox::setPlainNumbers(bool on) { plainNumbers = on; }

QString ReadoutBox::text() const { return m_editor ? m_editor->text() : m_text; }

QLineEdit *ReadoutBox::editor() const { return m_editor; }

void ReadoutBox::copy() const
{
    if (QClipboard *clipboard = QGuiApplication::clipboard())
        clipboard->setText(m_text);
}

QStyleOptionFrame ReadoutBox::panelOption() const
{
    // As a line edit with a frame describes itself to the style.
    QStyleOptionFrame option;
    option.initFrom(this);
    option.rect = contentsRect();
    option.lineWidth = style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &option, this);
    option.midLineWidth = 0;
    option.state |= QStyle::State_Sunken;
    option.features = QStyleOptionFrame::None;
    return option;
}

QRect ReadoutBox::contentsArea() const
{
    if (m_areaStale) {
        const QStyleOptionFrame option = panelOption();
        m_contentsArea = style()->subElementRect(QStyle::SE_LineEditContents, &option, this);
        // The line a line edit lays its text on: vertically centred in the contents.
        const QFontMetrics metrics = fontMetrics();
        const QRect &area = m_contentsArea;
        m_lineRect = QRect(area.x() + HorizontalMargin, area.y() + (area.height() - metrics.height() + 1) / 2,
                           area.width() - 2 * HorizontalMargin, metrics.height());
        m_fontAscent = metrics.ascent();
        m_areaStale = false;
    }
    return m_contentsArea;
}

QRect ReadoutBox::textArea() const { return contentsArea(); }

void ReadoutBox::shapeText() const
{
    if (!m_shapeStale)
        return;
    m_shapeStale = false;
    // As a line edit lays out its text: one line, trailing spaces kept, the direction taken
    // from the text; characters that would show as boxes become spaces.
    QString shown = m_text;
    for (QChar &c : shown) {
        if (c == QChar::LineSeparator || c == QChar::ParagraphSeparator || c == QChar::ObjectReplacementCharacter)
            c = QLatin1Char(' ');
    }
    m_layout.setFont(font());
    QTextOption option;
    option.setTextDirection(Qt::LayoutDirectionAuto);
    option.setFlags(QTextOption::IncludeTrailingSpaces);
    m_layout.setTextOption(option);
    m_layout.setText(shown);
    m_layout.beginLayout();
    m_layout.createLine();
    m_layout.endLayout();
}

void ReadoutBox::layOutText() const
{
    if (!m_textStale)
        return;
    m_textStale = false;
    contentsArea();
    const QRect &lineRect = m_lineRect;
    // A number that fits needs no shaping when the font moves from each digit to the next by
    // a step that depends on the two alone: its glyphs and those steps are known, and it
    // starts where the line does. Anything else goes through the shaper.
    if (m_glyphsStale) {
        m_plainGlyphs = PlainGlyphs::of(font());
        m_glyphsStale = false;
    }
    qreal end = 0;
    m_plain = plainNumbers && m_plainGlyphs && m_plainGlyphs->layOut(m_text, m_plainRun, end) && fitsItsLine(end);
    if (m_plain) {
        m_textOrigin = lineRect.topLeft() - QPoint(0, qRound(m_plainGlyphs->ascent()) - m_fontAscent);
        return;
    }

    // Where a line edit puts it after setting it (so with the cursor at its end): on its
    // line, scrolled so that the end shows when it is too long.
    shapeText();
    const QTextLine line = m_layout.lineAt(0);
    const int used = qRound(line.naturalTextWidth()) + 1;
    const int cursorX = qRound(line.cursorToX(int(m_text.size())));
    int scroll = 0;
    if (used <= lineRect.width()) {
        // A number reads left to right even in a right-to-left window, as in a line edit.
        const Qt::LayoutDirection direction = m_text.isRightToLeft() ? Qt::RightToLeft : Qt::LeftToRight;
        if (QStyle::visualAlignment(direction, Qt::AlignLeading) & Qt::AlignRight)
            scroll = used - lineRect.width() + 1;
    } else if (cursorX >= lineRect.width()) {
        scroll = cursorX - lineRect.width() + 1;
    } else if (cursorX < 0) {
        scroll = cursorX;
    }
    m_textOrigin = lineRect.topLeft() - QPoint(scroll, qRound(line.ascent()) - m_fontAscent);
}

QRect ReadoutBox::characterRect(int offset) const
{
    if (offset < 0 || offset >= m_text.size())
        return QRect();
    layOutText();
    shapeText();
    const QTextLine line = m_layout.lineAt(0);
    const qreal left = line.cursorToX(offset);
    const qreal right = line.cursorToX(offset + 1);
    return QRectF(m_textOrigin.x() + std::min(left, right), m_textOrigin.y(), std::abs(right - left), line.height())
        .toAlignedRect();
}

int ReadoutBox::offsetAt(QPoint point) const
{
    if (m_text.isEmpty() || !rect().contains(point))
        return -1;
    layOutText();
    shapeText();
    const int offset = m_layout.lineAt(0).xToCursor(point.x() - m_textOrigin.x(), QTextLine::CursorOnCharacter);
    return std::clamp(offset, 0, int(m_text.size()) - 1);
}

const QPixmap &ReadoutBox::panel()
{
    const qreal ratio = devicePixelRatioF();
    if (!m_panelStale && ratio == m_panel.devicePixelRatio())
        return m_panel;
    m_panelStale = false;
    // Inside the frame the panel covers what lies beneath, so the parent's background
    // stands for it.
    const QStyleOptionFrame option = panelOption();
    m_panel = QPixmap(size() * ratio);
    m_panel.setDevicePixelRatio(ratio);
    QPainter painter(&m_panel);
    painter.fillRect(rect(), background(this));
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
    painter.end();
    // An opaque text area lets numbers draw from stamps drawn on its colour: the colour of
    // most of it (ink that would reach another, as a style's shadow line, leaves the number to
    // the painter).
    m_areaPicture = QImage();
    m_canvasDrawn = false; // the text goes on the new panel
    const QRect area = contentsArea() & rect();
    if (ratio == 1 && !area.isEmpty()) {
        const QImage picture = m_panel.toImage().copy(area).convertToFormat(QImage::Format_ARGB32);
        bool opaque = true;
        for (int y = 0; opaque && y < picture.height(); ++y) {
            const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
            opaque = std::all_of(line, line + picture.width(), [](QRgb c) { return qAlpha(c) == 255; });
        }
        if (opaque) {
            m_areaPicture = picture.convertToFormat(QImage::Format_RGB32);
            m_areaColour = m_areaPicture.pixel(m_lineRect.center() - area.topLeft());
        }
    }
    return m_panel;
}

void ReadoutBox::paintEvent(QPaintEvent *)
{
    // The frame, over whatever lies beneath (a neighbour's edge, a caption): rare, after a
    // change of state or an exposure; the text area paints itself.
    QPainter painter(this);
    const QStyleOptionFrame option = panelOption();
    style()->drawPrimitive(QStyle::PE_PanelLineEdit, &option, &painter, this);
}

void ReadoutBox::paintTextArea(const QRegion &dirtyRegion)
{
    if (putTogetherFromStamps()) {
        showCanvas(dirtyRegion);
        return;
    }
    const QRect dirty = dirtyRegion.boundingRect();
    QPainter painter(m_textArea);
    // The panel's inside from the cached picture, then the text.
    const QPoint offset = m_textArea->pos();
    const QPixmap &inside = panel();
    const qreal ratio = inside.devicePixelRatio();
    // At a fractional scale the area's outermost device pixels lie partly outside its logical
    // rectangle: the panel goes a pixel beyond it all round, and the clip keeps what is the
    // area's (the panel has those pixels: it covers the whole box).
    const QRect target = dirty.adjusted(-1, -1, 1, 1) & QRect(-offset, size());
    const QRect source = target.translated(offset);
    painter.drawPixmap(QRectF(target), inside,
                       QRectF(source.x() * ratio, source.y() * ratio, source.width() * ratio, source.height() * ratio));
    if (m_text.isEmpty() || m_editor)
        return;
    layOutText();
    painter.setPen(palette().text().color());
    if (m_plain)
        painter.drawGlyphRun(m_textOrigin - offset, m_plainRun);
    else
        m_layout.draw(&painter, m_textOrigin - offset, {}, QRectF(m_textArea->rect()));
}

bool ReadoutBox::putTogetherFromStamps()
{
    // Blending glyphs was most of what a new number cost: it is put together in the canvas
    // from stamps the painter drew of its glyphs, the same pixels for less.
    if (m_text.isEmpty() || m_editor || !plainNumbers)
        return false;
    panel();
    if (m_areaPicture.isNull() || m_areaPicture.size() != m_textArea->size())
        return false;
    layOutText();
    if (!m_plain)
        return false;
    const QRgb ink = palette().text().color().rgba();
    if (!m_stamps || !m_stamps->drawsLike(m_plainRun.rawFont(), ink, m_areaColour)) {
        m_stamps = GlyphStamps::of(m_plainRun.rawFont(), ink, m_areaColour);
        m_canvasDrawn = false;
    }
    // The canvas changes where a new text changed it, all of it after any other change.
    const QPointF origin = m_textOrigin - m_textArea->pos();
    const QRect whole = m_textArea->rect();
    if (m_canvas.size() != whole.size() || m_canvasOrigin != origin || !m_canvasDrawn) {
        if (m_canvas.size() != whole.size())
            m_canvas = QImage(whole.size(), QImage::Format_RGB32);
        m_canvasStale = whole;
    }
    if (!m_canvasStale.isEmpty()) {
        const QRect columns = QRect(m_canvasStale.left(), 0, m_canvasStale.width(), whole.height()) & whole;
        const qsizetype stride = m_canvas.bytesPerLine();
        uchar *to = m_canvas.bits() + columns.left() * 4;
        const uchar *from = m_areaPicture.constBits() + columns.left() * 4;
        for (int y = 0; y < whole.height(); ++y)
            std::memcpy(to + y * stride, from + y * m_areaPicture.bytesPerLine(), size_t(columns.width()) * 4);
        m_canvasOrigin = origin;
        m_canvasDrawn = m_stamps->draw(m_canvas, origin, m_plainRun, columns);
        m_canvasStale = QRect();
    }
    return m_canvasDrawn;
}

void ReadoutBox::showCanvas(const QRegion &dirty)
{
    // A painter would copy the pixels and nothing else, but setting one up costs more than
    // the copy: they go straight into the window's backing store when the painting goes there.
    QPoint place;
    QImage *screen = static_cast<TextArea *>(m_textArea)->paintedImage(place);
    const QRect whole = m_textArea->rect();
    if (screen && screen->rect().contains(whole.translated(place))) {
        uchar *const bits = screen->bits(); // as a painter would, a shared image is copied first
        const qsizetype stride = screen->bytesPerLine();
        for (const QRect &rect : dirty) {
            const QRect part = rect & whole;
            for (int y = part.top(); y <= part.bottom(); ++y)
                std::memcpy(bits + (y + place.y()) * stride + (part.left() + place.x()) * 4,
                            m_canvas.constScanLine(y) + part.left() * 4, size_t(part.width()) * 4);
        }
        return;
    }
    QPainter painter(m_textArea);
    const QRect target = dirty.boundingRect() & whole;
    painter.drawImage(target.topLeft(), m_canvas, target);
}

bool ReadoutBox::event(QEvent *event)
{
    switch (event->type()) {
    case QEvent::ShortcutOverride:
        // Ctrl+C copies here, before any shortcut of the window takes it.
        if (static_cast<QKeyEvent *>(event)->matches(QKeySequence::Copy)) {
            event->accept();
            return true;
        }
        break;
    // What the style draws the frame from.
    case QEvent::FocusIn:
    case QEvent::FocusOut:
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::ActivationChange:
    case QEvent::HoverEnter:
    case QEvent::HoverLeave:
        m_panelStale = true;
        update();
        break;
    // ... and where the text goes.
    case QEvent::Resize:
        m_panelStale = m_areaStale = m_textStale = true;
        break;
    case QEvent::StyleChange: // a new style sheet may keep the style object
    case QEvent::Polish:
        m_panelStale = m_areaStale = m_textStale = m_shapeStale = m_glyphsStale = true;
        break;
    case QEvent::FontChange:
    case QEvent::LayoutDirectionChange:
    case QEvent::ScreenChangeInternal: // another resolution may give the font other metrics
        m_areaStale = m_textStale = m_shapeStale = m_glyphsStale = true;
        break;
    default:
        break;
    }
    const bool handled = QWidget::event(event);
    if (m_areaStale && m_textArea) // after the style has seen the change (a style sheet's border)
        m_textArea->setGeometry(contentsArea());
    return handled;
}

void ReadoutBox::keyPressEvent(QKeyEvent *event)
{
    if (m_editor) {
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    if (event->matches(QKeySequence::Copy)) {
        copy();
        return;
    }
    if (startsTyping(*event)) {
        openEditor();
        QCoreApplication::sendEvent(m_editor, event);
        return;
    }
    QWidget::keyPressEvent(event);
}

void ReadoutBox::contextMenuEvent(QContextMenuEvent *event)
{
    auto *menu = new QMenu(this);
    menu->setAttribute(Qt::WA_DeleteOnClose);
    QAction *copyText = menu->addAction(tr("&Copy"), this, &ReadoutBox::copy);
    copyText->setShortcut(QKeySequence::Copy); // shown as a hint; the box handles the key itself
    copyText->setEnabled(!m_text.isEmpty());
    menu->popup(event->globalPos());
}

void ReadoutBox::openEditor()
{
    m_typed = true;
    m_editor = new QLineEdit(m_text, this);
    m_editor->setAccessibleName(accessibleName());
    m_editor->setGeometry(rect());
    m_editor->installEventFilter(this);
    m_editor->show();
    setFocusProxy(m_editor); // the box's focus moves to the editor, next in the tab order
    m_editor->setFocus(Qt::OtherFocusReason);
}

void ReadoutBox::closeEditor()
{
    // What was typed stays on show until the next setText.
    QLineEdit *editor = m_editor;
    m_editor = nullptr;
    m_text = editor->text();
    m_textStale = m_shapeStale = true;
    m_canvasStale = m_textArea->rect();
    setFocusProxy(nullptr);
    editor->removeEventFilter(this);
    editor->hide();
    editor->deleteLater();
    m_textArea->update();
}

bool ReadoutBox::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == m_textArea && event->type() == QEvent::Paint) {
        paintTextArea(static_cast<QPaintEvent *>(event)->region());
        return true;
    }
    if (watched == m_editor && event->type() == QEvent::FocusOut) {
        const Qt::FocusReason reason = static_cast<QFocusEvent *>(event)->reason();
        // Another window or a popup (the editor's own menu) taking the focus ends no typing.
        if (reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason)
            closeEditor();
    }
    return QWidget::eventFilter(watched, event);
}

} // namespace velmora
