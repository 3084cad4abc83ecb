/*
 * Switches the whole Qt application to reds on black and back again. A change made through setOn
 * flips the state, restyles every window, stores the new value and then tells listeners. Switching
 * on first saves the day's style, palette, style sheet and each widget's palette, and switching
 * off puts these back, so the saving must come before any restyling. One event filter on the
 * application handles the shortcut, saves the palettes of widgets made at night and draws the
 * cursor of line edits. The free functions supply the colours, style sheet and icons that this
 * look uses.
 */
#include "night_vision.h"

#include "night_palette.h"

#include <QApplication>
#include <QFileIconProvider>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPainter>
#include <QProxyStyle>
#include <QSettings>
#include <QStyle>
#include <QStyleFactory>

#include <algorithm>

namespace velmora {

namespace {

// setOn writes this key and rememberIn reads it; with a new name, a state saved under the old one
// is no longer found.
const char *const RememberedKey = "night_vision";

// Lets nightVisionShown() answer without a NightVision object. It changes in applyToApplication,
// and only while an application exists.
bool shown = false;

QColor qColour(Rgb colour) { return QColor(colour.r, colour.g, colour.b); }

// Takes the red channel alone and writes green and blue as 0: a red of 120 gives "rgb(120, 0, 0)".
QString css(Rgb colour) { return QStringLiteral("rgb(%1, 0, 0)").arg(colour.r); }

/// Fusion with its coloured standard icons (the file dialog's arrows, folders) in reds.
class NightStyle : public QProxyStyle {
public:
    // The proxy style takes ownership of the Fusion style created here.
    NightStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    QIcon standardIcon(StandardPixmap icon, const QStyleOption *option, const QWidget *widget) const override
    {
        return nightIcon(QProxyStyle::standardIcon(icon, option, widget));
    }
    int pixelMetric(PixelMetric metric, const QStyleOption *option, const QWidget *widget) const override
    {
        // Qt's text cursor inverts what lies under it; the night's own is painted instead.
        if (metric == PM_TextCursorWidth)
            return 0;
        return QProxyStyle::pixelMetric(metric, option, widget);
    }
};

bool isToggleKey(const QKeyEvent &key)
{
    // The keypad flag is masked out first, then Ctrl must be the only modifier left: Ctrl+Shift+N
    // does not match.
    return key.key() == Qt::Key_N && (key.modifiers() & ~Qt::KeypadModifier) == Qt::ControlModifier;
}

} // namespace

NightVision::NightVision() = default;

NightVision::~NightVision()
{
    // Gives the day's look back but leaves the store alone, so a remembered "on" still holds at
    // the next start. Nothing is emitted either.
    if (m_on)
        applyToApplication(false);
}

void NightVision::setOn(bool on)
{
    // Also protects the saved day's look: applying the night twice would save the night's own
    // style and palettes as the day's.
    if (on == m_on)
        return;
    // Set before the restyling, because eventFilter reads it for events sent meanwhile. On the way
    // back it then adds nothing to m_dayPalettes while the restoring loop walks through it.
    m_on = on;
    applyToApplication(on);
    if (m_store) {
        m_store->setValue(RememberedKey, on);
        // Writes the setting out now instead of leaving it to a later moment chosen by QSettings.
        m_store->sync();
    }
    // Comes last, so receivers find the new palette and style already in place.
    emit switched(on);
}

void NightVision::installShortcut()
{
    if (qApp)
        qApp->installEventFilter(this);
}

void NightVision::rememberIn(QSettings *store)
{
    m_store = nullptr; // taking the remembered state does not write it back
    // A null store only ends the remembering; the current state stays as it is.
    if (store)
        setOn(store->value(RememberedKey, false).toBool());
    // Not owned: later setOn calls write through this pointer, so the store must outlive them.
    m_store = store;
}

bool NightVision::eventFilter(QObject *watched, QEvent *event)
{
    // The widget test is what makes the casts to QWidget below valid, since an application filter
    // sees events for every kind of object.
    if (m_on && watched->isWidgetType()) {
        // A window part made at night is seen here before the style sheet touches it.
        if (event->type() == QEvent::Polish)
            keepDayPalette(static_cast<QWidget *>(watched));
        else if (event->type() == QEvent::Paint && qobject_cast<QLineEdit *>(watched) && !m_paintingCursor)
            return paintWithRedCursor(static_cast<QWidget *>(watched), event);
    }
    // The override request comes first and keeps the key from other shortcuts; the press
    // itself toggles, once per press, whichever window of the program has the focus.
    if (event->type() == QEvent::ShortcutOverride || event->type() == QEvent::KeyPress) {
        const auto *key = static_cast<QKeyEvent *>(event);
        if (isToggleKey(*key) && watched->isWidgetType()) {
            if (event->type() == QEvent::ShortcutOverride) {
                // Qt delivers an accepted override as an ordinary key press, and that press does
                // the toggling below.
                event->accept();
                return false;
            }
            // Repeats from a held key are swallowed without toggling, so the windows do not
            // flicker between both looks.
            if (!key->isAutoRepeat())
                toggle();
            return true;
        }
    }
    return QObject::eventFilter(watched, event);
}

void NightVision::keepDayPalette(QWidget *widget)
{
    // The first record wins: a later Polish event must not replace the day's palette with one the
    // night has already changed.
    if (!m_dayPalettes.contains(widget))
        m_dayPalettes.insert(widget, {widget, widget->testAttribute(Qt::WA_SetPalette), widget->palette()});
}

bool NightVision::paintWithRedCursor(QWidget *lineEdit, QEvent *paint)
{
    // The event sent below passes through eventFilter again; this flag lets it go on to the line
    // edit instead of coming back here without end.
    m_paintingCursor = true;
    QCoreApplication::sendEvent(lineEdit, paint); // the box as Qt paints it, without a cursor
    m_paintingCursor = false;
    const auto *edit = static_cast<QLineEdit *>(lineEdit);
    if (edit->hasFocus() && !edit->isReadOnly()) {
        // The cursor's rectangle reaches 5 pixels left of the insertion point.
        const QRect around = edit->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        QPainter painter(lineEdit);
        // With a rectangle at left 20 and height 18, the cursor is a line at x 25, 1 pixel wide
        // and 17 high. The lower bound of 1 keeps it visible when the height is 0 or 1. No
        // blinking is taken into account, so it stays steady.
        painter.fillRect(QRect(around.left() + 5, around.top(), 1, std::max(1, around.height() - 1)),
                         qColour(NightWindowColours().emphasis));
    }
    // The line edit has already been painted, so the original event must not reach it a second
    // time.
    return true;
}

void NightVision::applyToApplication(bool on)
{
    if (!qApp)
        return;
    shown = on;
    if (on) {
        // The filter also keeps the palettes of window parts made at night and paints the
        // text cursors (installing it again changes nothing).
        qApp->installEventFilter(this);
        m_dayPalettes.clear();
        for (QWidget *widget : QApplication::allWidgets())
            keepDayPalette(widget);
        // The name is enough to create the style again later; the style object itself is deleted
        // when the application gets another one.
        m_dayStyle = QApplication::style()->name();
        m_dayPalette = QApplication::palette();
        m_dayStyleSheet = qApp->styleSheet();
        // Fusion draws with the palette's colours, unlike styles that follow the desktop.
        QApplication::setStyle(new NightStyle);
        // Follows setStyle, because a newly set style may adjust the application's palette.
        QApplication::setPalette(nightPalette());
        qApp->setStyleSheet(nightStyleSheet());
    } else {
        // The sheet goes before the palettes are restored, as it would otherwise go on colouring
        // the same widgets.
        qApp->setStyleSheet(m_dayStyleSheet);
        if (QStyle *day = QStyleFactory::create(m_dayStyle))
            QApplication::setStyle(day);
        QApplication::setPalette(m_dayPalette);
        // The style sheet does not always give a window part its palette back.
        for (const DayPalette &day : std::as_const(m_dayPalettes)) {
            // Widgets destroyed during the night have a null pointer and are skipped. One without
            // a palette of its own gets an empty QPalette, which makes it inherit again instead of
            // fixing the day's colours on it.
            if (day.widget)
                day.widget->setPalette(day.own ? day.palette : QPalette());
        }
        m_dayPalettes.clear();
    }
}

QPalette nightPalette()
{
    const NightWindowColours c;
    // This constructor works out a full palette from the two colours, so roles not named below
    // also start from night colours.
    QPalette p(qColour(c.button), qColour(c.window));
    const auto set = [&p](QPalette::ColorRole role, Rgb colour) { p.setColor(role, qColour(colour)); };
    set(QPalette::Window, c.window);
    set(QPalette::WindowText, c.text);
    set(QPalette::Base, c.base);
    set(QPalette::AlternateBase, c.alternateBase);
    set(QPalette::ToolTipBase, c.window);
    set(QPalette::ToolTipText, c.text);
    set(QPalette::PlaceholderText, c.placeholderText);
    set(QPalette::Text, c.text);
    set(QPalette::Button, c.button);
    set(QPalette::ButtonText, c.text);
    set(QPalette::BrightText, c.emphasis);
    set(QPalette::Light, c.light);
    set(QPalette::Midlight, c.midlight);
    set(QPalette::Mid, c.mid);
    set(QPalette::Dark, c.dark);
    set(QPalette::Shadow, c.shadow);
    set(QPalette::Highlight, c.highlight);
    set(QPalette::HighlightedText, c.highlightedText);
    set(QPalette::Link, c.emphasis);
    set(QPalette::LinkVisited, c.text);
    // The calls above set a role for every colour group, so these exceptions for disabled widgets
    // must come after them.
    for (const QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, qColour(c.disabledText));
    p.setColor(QPalette::Disabled, QPalette::Highlight, qColour(c.mid));
    return p;
}

QString nightStyleSheet()
{
    const NightWindowColours c;
    // The words in capitals are placeholders, replaced as plain text below, so no other part of
    // the sheet may contain them. The double dash in velmora--StartupPrompt is how a style sheet
    // spells "::". The combo box arrow is a box of no size whose top border forms the triangle,
    // its side borders blending into the button.
    QString sheet = QStringLiteral(R"(
* { color: TEXT; }
QDialog, QMainWindow, QMessageBox { background-color: WINDOW; }
velmora--StartupPrompt QLabel { color: EMPHASIS; }
QLineEdit, QAbstractSpinBox, QPlainTextEdit, QTextEdit {
  background-color: BASE; color: TEXT; border: 1px solid BORDER; border-radius: 2px;
  selection-background-color: HIGHLIGHT; selection-color: HIGHLIGHTEDTEXT; }
QLineEdit:focus { border-color: EMPHASIS; }
QLineEdit:read-only { background-color: ALTBASE; }
QLineEdit:disabled { color: DISABLED; }
QLineEdit[stale="true"] { color: DISABLED; border-style: dashed; }
QPushButton, QToolButton {
  background-color: BUTTON; color: TEXT; border: 1px solid BORDER; border-radius: 3px; padding: 0px 2px; }
QPushButton:default { border: 2px solid BORDER; }
QPushButton:focus, QToolButton:focus { border-color: EMPHASIS; }
QPushButton:pressed, QToolButton:pressed, QPushButton:checked, QToolButton:checked { background-color: HIGHLIGHT; }
QPushButton:disabled, QToolButton:disabled { color: DISABLED; border-color: MID; }
QCheckBox::indicator, QRadioButton::indicator {
  width: 11px; height: 11px; background-color: BASE; border: 1px solid BORDER; }
QRadioButton::indicator { border-radius: 6px; }
QCheckBox::indicator:checked, QRadioButton::indicator:checked { background-color: TEXT; }
QCheckBox::indicator:disabled, QRadioButton::indicator:disabled { border-color: MID; }
QMenuBar { background-color: WINDOW; color: TEXT; }
QMenuBar::item:selected, QMenuBar::item:pressed { background-color: HIGHLIGHT; color: HIGHLIGHTEDTEXT; }
QMenu { background-color: WINDOW; color: TEXT; border: 1px solid BORDER; }
QMenu::item:selected { background-color: HIGHLIGHT; color: HIGHLIGHTEDTEXT; }
QMenu::separator { height: 1px; background: MID; }
QComboBox { background-color: BUTTON; color: TEXT; border: 1px solid BORDER; border-radius: 3px; padding: 1px 6px; }
QComboBox::drop-down { border: none; width: 14px; }
QComboBox::down-arrow { width: 0; height: 0; border-left: 4px solid BUTTON; border-right: 4px solid BUTTON;
  border-top: 5px solid TEXT; }
QComboBox QAbstractItemView { background-color: BASE; color: TEXT; border: 1px solid BORDER;
  selection-background-color: HIGHLIGHT; selection-color: HIGHLIGHTEDTEXT; }
QAbstractItemView { background-color: BASE; alternate-background-color: ALTBASE; color: TEXT;
  border: 1px solid MID; selection-background-color: HIGHLIGHT; selection-color: HIGHLIGHTEDTEXT; }
QHeaderView::section { background-color: BUTTON; color: TEXT; border: none;
  border-right: 1px solid MID; border-bottom: 1px solid MID; padding: 2px 4px; }
QHeaderView::down-arrow, QHeaderView::up-arrow { width: 0; height: 0; }
QScrollBar:vertical { background: DARK; width: 12px; margin: 0; }
QScrollBar:horizontal { background: DARK; height: 12px; margin: 0; }
QScrollBar::handle { background: BUTTON; border: 1px solid BORDER; border-radius: 3px; }
QScrollBar::handle:vertical { min-height: 20px; }
QScrollBar::handle:horizontal { min-width: 20px; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; border: none; background: none; }
QScrollBar::add-page, QScrollBar::sub-page { background: none; }
QAbstractScrollArea::corner { background: DARK; }
QSplitter::handle { background-color: MID; }
QGroupBox { border: 1px solid BORDER; margin-top: 6px; }
QToolTip { background-color: WINDOW; color: TEXT; border: 1px solid BORDER; }
QSizeGrip { image: none; width: 0; height: 0; }
)");
    // The order matters: a name that contains another must come before it. With TEXT first,
    // HIGHLIGHTEDTEXT would turn into "HIGHLIGHTEDrgb(...)"; ALTBASE comes before BASE for the
    // same reason.
    const std::pair<const char *, Rgb> colours[] = {
        {"HIGHLIGHTEDTEXT", c.highlightedText}, {"HIGHLIGHT", c.highlight}, {"DISABLED", c.disabledText},
        {"EMPHASIS", c.emphasis}, {"ALTBASE", c.alternateBase}, {"WINDOW", c.window}, {"BUTTON", c.button},
        {"BORDER", c.border}, {"TEXT", c.text}, {"BASE", c.base}, {"DARK", c.dark}, {"MID", c.mid},
    };
    for (const auto &[name, colour] : colours)
        sheet.replace(QLatin1String(name), css(colour));
    return sheet;
}

QString nightWarningStyleSheet()
{
    const NightWindowColours c;
    return QStringLiteral("QLabel { color: %1; background: %2; font-weight: bold; padding: 0px 4px; }")
        .arg(css(c.warningText), css(c.warning));
}

bool nightVisionShown() { return shown; }

QImage nightImage(const QImage &image)
{
    // Converts to a separate image with 32 bits per pixel, which the cast to QRgb below relies on.
    // Alpha is not premultiplied in this format, so the colour can change without touching it.
    QImage red = image.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < red.height(); ++y) {
        auto *line = reinterpret_cast<QRgb *>(red.scanLine(y));
        // White (grey 255) becomes NightBrightest, black stays 0, and grey 51 gives about a fifth
        // of NightBrightest.
        for (int x = 0; x < red.width(); ++x)
            line[x] = qRgba(qGray(line[x]) * NightBrightest / 255, 0, 0, qAlpha(line[x]));
    }
    return red;
}

QIcon nightIcon(const QIcon &icon)
{
    if (icon.isNull())
        return icon;
    QList<QSize> sizes = icon.availableSizes();
    // Some icons, such as scalable ones, list no sizes; these four are rendered for them.
    if (sizes.isEmpty())
        sizes = {QSize(16, 16), QSize(24, 24), QSize(32, 32), QSize(48, 48)};
    QIcon red;
    for (const QSize &size : sizes) {
        // Every mode is converted, since Qt would generate a missing one itself, outside this
        // conversion. The four sizes above make 16 pixmaps.
        for (const QIcon::Mode mode : {QIcon::Normal, QIcon::Disabled, QIcon::Active, QIcon::Selected})
            red.addPixmap(QPixmap::fromImage(nightImage(icon.pixmap(size, mode).toImage())), mode);
    }
    return red;
}

// The base class is named explicitly; a plain icon(type) would call this override again.
QIcon NightIconProvider::icon(IconType type) const { return nightIcon(QFileIconProvider::icon(type)); }

QIcon NightIconProvider::icon(const QFileInfo &info) const { return nightIcon(QFileIconProvider::icon(info)); }

} // namespace velmora
