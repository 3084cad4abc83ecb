#include "night_vision.h"
#include "numbers.h"
#include "plain_glyphs.h"
#include "readout_box.h"
#include "twips.h"

#include <QAccessible>
#include <QApplication>
#include <QBackingStore>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPaintEvent>
#include <QTextLayout>
#include <QtTest>

#include <cmath>

using namespace velmora;

namespace {

/// What the backing store of `window` holds of `r`: what the repaints so far left there.
QImage storedPicture(QWidget &window, QRect r)
{
    QPaintDevice *store = window.backingStore() ? window.backingStore()->paintDevice() : nullptr;
    if (!store || store->devType() != QInternal::Image)
        return QImage(); // differs from any picture
    const QImage &shown = *static_cast<QImage *>(store);
    const qreal ratio = shown.devicePixelRatio();
    return shown.copy(QRectF(r.topLeft() * ratio, r.size() * ratio).toRect()).convertToFormat(QImage::Format_RGB32);
}

/// A window with a line edit and a readout of the same size, font and palette, one below
/// the other, so both can be photographed over the same background.
struct Pair {
    QWidget window;
    QLineEdit *edit = new QLineEdit(&window);
    ReadoutBox *box = new ReadoutBox(&window);

    Pair(QSize size, const QFont &font, const QString &text, const QColor &textColour = QColor())
    {
        window.resize(size.width() + 20, 2 * size.height() + 30);
        edit->setGeometry(QRect(QPoint(10, 10), size));
        box->setGeometry(QRect(QPoint(10, size.height() + 20), size));
        for (QWidget *w : {static_cast<QWidget *>(edit), static_cast<QWidget *>(box)}) {
            w->setFont(font);
            if (textColour.isValid()) {
                QPalette palette = w->palette();
                palette.setColor(QPalette::Text, textColour);
                w->setPalette(palette);
            }
        }
        edit->setText(text);
        box->setText(text);
        window.show();
        QCoreApplication::processEvents();
        if (QWidget *focus = QApplication::focusWidget())
            focus->clearFocus(); // the window's first box took it
        QCoreApplication::processEvents();
    }

    /// The window's pixels where a widget stands, the background beneath it included.
    QImage picture(QWidget *w) { return window.grab(w->geometry()).toImage().convertToFormat(QImage::Format_RGB32); }
    /// The same as the window's backing store holds it: what the repaints so far left there.
    QImage onScreen(QWidget *w) { return storedPicture(window, w->geometry()); }
};

/// Where two pictures differ: the first such pixel and how many, or an empty text.
QString difference(const QImage &a, const QImage &b)
{
    if (a.size() != b.size())
        return QStringLiteral("sizes differ");
    int count = 0;
    QString first;
    for (int y = 0; y < a.height(); ++y) {
        for (int x = 0; x < a.width(); ++x) {
            if (a.pixel(x, y) == b.pixel(x, y))
                continue;
            if (count++ == 0)
                first = QStringLiteral("(%1, %2): %3 against %4")
                            .arg(x)
                            .arg(y)
                            .arg(QColor(a.pixel(x, y)).name(), QColor(b.pixel(x, y)).name());
        }
    }
    return count ? QStringLiteral("%1 pixels differ, first %2").arg(count).arg(first) : QString();
}

/// A line edit whose text cursor night vision paints outside it, so that a focused one
/// can be compared with a readout, which has no text cursor.
class CursorlessLineEdit : public QLineEdit {
public:
    using QLineEdit::QLineEdit;
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        return query == Qt::ImCursorRectangle ? QVariant(QRect(-100, -100, 1, 1)) : QLineEdit::inputMethodQuery(query);
    }
};

/// The paint events a widget receives.
struct PaintLog : QObject {
    QRegion painted;
    QRegion last;
    int events = 0;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Paint) {
            ++events;
            last = static_cast<QPaintEvent *>(event)->region();
            painted += last;
        }
        return false;
    }
};

} // namespace

class ReadoutBoxTest : public QObject {
    Q_OBJECT

private slots:
    void initTestCase()
    {
        QApplication::setCursorFlashTime(0);
        installFontSubstitutes(); // the fonts the program's readouts show
    }

    void looksLikeALineEdit_data()
    {
        QTest::addColumn<bool>("night");
        QTest::addColumn<double>("points");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QColor>("colour");
        QTest::addColumn<bool>("reverse");
        // The main window's boxes: 12 points in 1500 or 900 twips, the status boxes 13.8 in
        // navy; empty, negative, rms, status texts, one too long for its box; right to left.
        const struct {
            const char *name;
            double points;
            const char *text;
            QColor colour;
            bool reverse;
        } cases[] = {
            {"empty", 12, "", {}, false},
            {"error", 12, "-.437", {}, false},
            {"rms", 12, ".3536", {}, false},
            {"temperature", 12, "12.3", {}, false},
            {"zero", 12, ".", {}, false},
            {"status", 13.8, "Alert Off", QColor(0, 0, 128), false},
            {"alert", 13.8, "rms Y Error", QColor(0, 0, 128), false},
            {"too long", 12, "-1234.567 and more than fits", {}, false},
            {"number too long", 12, "-1234567.891234567", {}, false},
            {"right to left", 12, "-.437", {}, true},
            {"right-to-left text", 13.8, "\u062A\u0646\u0628\u064A\u0647", QColor(0, 0, 128), true},
        };
        for (const bool night : {false, true}) {
            for (const auto &c : cases)
                QTest::addRow("%s, %s", night ? "night" : "day", c.name)
                    << night << c.points << QString(c.text) << c.colour << c.reverse;
        }
    }

    void looksLikeALineEdit()
    {
        QFETCH(bool, night);
        QFETCH(double, points);
        QFETCH(QString, text);
        QFETCH(QColor, colour);
        QFETCH(bool, reverse);
        NightVision nightVision;
        if (reverse)
            QApplication::setLayoutDirection(Qt::RightToLeft);
        const QSize size = points == 12 ? twipsRect(0, 0, 900, 396).size() : twipsRect(0, 0, 2800, 444).size();
        // Made by day, then switched to night; and made at night.
        Pair switched(size, sansSerif(points, true), text, colour);
        nightVision.setOn(night);
        Pair made(size, sansSerif(points, true), text, colour);
        QApplication::setLayoutDirection(Qt::LeftToRight);
        for (Pair *pair : {&switched, &made}) {
            const QImage edit = pair->picture(pair->edit);
            const QImage box = pair->picture(pair->box);
            if (qEnvironmentVariableIsSet("VELMORA_READOUT_DUMP")) {
                const QString name = QString(QTest::currentDataTag()).replace(QRegularExpression("[^a-z]+"), "-");
                box.save(QDir(qEnvironmentVariable("VELMORA_READOUT_DUMP")).filePath(name + "-readout.png"));
                edit.save(QDir(qEnvironmentVariable("VELMORA_READOUT_DUMP")).filePath(name + "-line-edit.png"));
            }
            QVERIFY2(difference(box, edit).isEmpty(), qPrintable(difference(box, edit)));
            // A picture that shows the text, so equal pictures mean something.
            if (!text.isEmpty())
                QVERIFY(box != Pair(size, sansSerif(points, true), QString()).picture(pair->box));
        }
    }

    void numbersLookAsInALineEdit()
    {
        // The readouts' numbers are drawn from known glyphs without the text shaper; a long run
        // of them, as the engine prints them, in both of the readouts' fonts, by day and at night.
        NightVision nightVision;
        for (const bool night : {false, true}) {
            nightVision.setOn(night);
            for (const double points : {12.0, 13.8}) {
                const QFont font = sansSerif(points, true);
                const std::shared_ptr<const PlainGlyphs> glyphs = PlainGlyphs::of(font);
                QVERIFY2(glyphs, "the readouts' font needs the shaper for its digits");
                // Wide enough for every text: a line edit scrolls a text too long for it from
                // where the previous one was scrolled, a readout as if it were new.
                Pair pair(QSize(120, 26), font, QString());
                QStringList texts = {"-", ".", " 1", "1 ", "-0", "0", "11111111", "- 1 . 2", "-11.11", "711", "4"};
                for (int k = 0; k < 200; ++k) {
                    const double value = std::sin(k * 0.37) * std::pow(10.0, k % 5 - 2);
                    texts << QString::fromStdString(patternFormat(value, k % 3 ? "#.###" : "#.####"))
                          << QString::fromStdString(patternFormat(float(value * 40), "##.#"));
                }
                for (const QString &text : std::as_const(texts)) {
                    QGlyphRun run;
                    qreal width = 0;
                    QVERIFY2(glyphs->layOut(text, run, width), qPrintable(text));
                    pair.edit->setText(text);
                    pair.box->setText(text);
                    QCoreApplication::processEvents();
                    // Drawn afresh, and on the screen after a repaint of what changed.
                    const QImage edit = pair.picture(pair.edit);
                    for (const QImage &box : {pair.picture(pair.box), pair.onScreen(pair.box)}) {
                        const QString differs = difference(box, edit);
                        QVERIFY2(differs.isEmpty(), qPrintable(QStringLiteral("'%1': %2").arg(text, differs)));
                    }
                }
            }
        }
    }

    void aNewFontLaysTheTextOutAgain()
    {
        Pair pair(QSize(120, 30), sansSerif(12, true), "-.437");
        const QImage before = pair.picture(pair.box);
        for (QWidget *w : {static_cast<QWidget *>(pair.edit), static_cast<QWidget *>(pair.box)})
            w->setFont(sansSerif(13.8, true));
        QCoreApplication::processEvents();
        const QImage after = pair.picture(pair.box);
        QVERIFY(after != before);
        const QString differs = difference(after, pair.picture(pair.edit));
        QVERIFY2(differs.isEmpty(), qPrintable(differs));
    }

    void kernedPairsAreAddedUpAndLigaturesRefused()
    {
        const QFont font = sansSerif(12, true);
        const auto shapedLine = [&font](const QString &text) {
            auto layout = std::make_shared<QTextLayout>(text, font);
            QTextOption option;
            option.setFlags(QTextOption::IncludeTrailingSpaces);
            layout->setTextOption(option);
            layout->beginLayout();
            layout->createLine();
            layout->endLayout();
            return layout;
        };
        // "AV" stands closer than A and V alone: the step between them is learnt from the pair.
        QVERIFY(shapedLine("AV")->glyphRuns().front().positions()[1].x() < shapedLine("A")->lineAt(0).cursorToX(1));
        const std::shared_ptr<const PlainGlyphs> kerned = PlainGlyphs::of(font, "AVTo.0");
        QVERIFY(kerned);
        for (const QString text : {"AV", "VA.To", "0AVoTo.V", "ToTo", "o"}) {
            QGlyphRun run;
            qreal end = 0;
            QVERIFY(kerned->layOut(text, run, end));
            const auto layout = shapedLine(text);
            const QGlyphRun expected = layout->glyphRuns().front();
            QCOMPARE(run.glyphIndexes(), expected.glyphIndexes());
            QCOMPARE(run.positions(), expected.positions());
            QCOMPARE(end, layout->lineAt(0).cursorToX(int(text.size())));
        }
        // In a font where "fi" is one glyph, f and i are not added up.
        QFont ligatures("DejaVu Sans");
        ligatures.setPointSize(12);
        QTextLayout fi("fi", ligatures);
        fi.beginLayout();
        fi.createLine();
        fi.endLayout();
        QCOMPARE(fi.glyphRuns().front().glyphIndexes().size(), 1);
        QVERIFY(!PlainGlyphs::of(ligatures, "fi0"));
        // Outside the known glyphs, a text is not laid out here.
        QGlyphRun run;
        qreal end = 0;
        QVERIFY(!kerned->layOut("1.5", run, end));
    }

    void aNewTextRepaintsOnlyItsTextArea()
    {
        Pair pair(QSize(100, 26), sansSerif(12, true), ".25");
        PaintLog box, inside, window;
        pair.box->installEventFilter(&box);
        const QList<QWidget *> parts = pair.box->findChildren<QWidget *>();
        QCOMPARE(parts.size(), 1);
        parts.front()->installEventFilter(&inside);
        pair.window.installEventFilter(&window);

        pair.box->setText("-.5");
        QCoreApplication::processEvents();
        QCOMPARE(inside.events, 1);
        const QRect area = pair.box->textArea();
        QVERIFY(area.contains(inside.painted.translated(parts.front()->pos()).boundingRect()));
        QCOMPARE(box.events, 0); // neither the frame
        QCOMPARE(window.events, 0); // nor anything beneath the box repaints

        pair.box->setText("-.5");
        QCoreApplication::processEvents();
        QCOMPARE(inside.events, 1); // the same text again: nothing to do

        // A new last digit: the glyphs before it stay as they are.
        pair.box->setText("-.7");
        QCoreApplication::processEvents();
        QCOMPARE(inside.events, 2);
        const QRect changed = inside.last.translated(parts.front()->pos()).boundingRect();
        QVERIFY(area.contains(changed));
        QCOMPARE(changed.right(), area.right());
        QVERIFY2(changed.left() > area.left() + pair.box->fontMetrics().horizontalAdvance("-"),
                 qPrintable(QStringLiteral("repainted from %1").arg(changed.left())));
        QVERIFY(pair.onScreen(pair.box) == Pair(QSize(100, 26), sansSerif(12, true), "-.7").picture(pair.box));
    }

    void whatCoversTheTextAreaStaysOnTop()
    {
        // A new number reaches the screen only where the box shows: a widget over its text
        // area keeps its pixels.
        QWidget window;
        window.resize(200, 60);
        auto *box = new ReadoutBox(&window);
        box->setGeometry(10, 10, 160, 30);
        box->setFont(sansSerif(12, true));
        box->setText("1.2345");
        auto *cover = new QLabel("cover", &window);
        cover->setAutoFillBackground(true);
        QPalette yellow = cover->palette();
        yellow.setColor(QPalette::Window, Qt::yellow);
        cover->setPalette(yellow);
        cover->setGeometry(30, 16, 40, 16);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (const char *text : {"1.2346", "-8.0471", "8.8888"}) {
            box->setText(text);
            QCoreApplication::processEvents();
            // A grab paints everything afresh through painters.
            const QImage fresh = window.grab().toImage().convertToFormat(QImage::Format_RGB32);
            const QString differs = difference(storedPicture(window, window.rect()), fresh);
            QVERIFY2(differs.isEmpty(), qPrintable(differs));
        }
    }

    void overlappingBoxesLookLikeOverlappingLineEdits()
    {
        // The main window's middle column: boxes 26.4 pixels high, 24 apart, each above the
        // one before, one of them with the focus; by day and at night.
        const auto picture = [](auto *kind, bool night) {
            using Box = std::remove_pointer_t<decltype(kind)>;
            QWidget window;
            window.resize(80, 120);
            std::vector<Box *> boxes;
            for (int k = 0; k < 4; ++k) {
                auto *box = new Box(&window);
                box->setGeometry(twipsRect(150, 120 + 360 * k, 900, 396));
                box->setFont(sansSerif(12, true));
                box->setText(QString("-%1.25").arg(k));
                // No text cursor in the focused line edit: by day Fusion draws a read-only one
                // as an editable one; at night it is painted outside.
                if constexpr (std::is_same_v<Box, CursorlessLineEdit>)
                    box->setReadOnly(!night);
                boxes.push_back(box);
            }
            window.show();
            QApplication::setActiveWindow(&window);
            [&] { QVERIFY(QTest::qWaitForWindowActive(&window)); }();
            boxes[1]->setFocus();
            boxes[2]->setText("-1.486"); // too long: scrolled to its end
            QCoreApplication::processEvents();
            return window.grab().toImage().convertToFormat(QImage::Format_RGB32);
        };
        for (const bool night : {false, true}) {
            NightVision nightVision;
            nightVision.setOn(night);
            const QImage expected = picture(static_cast<CursorlessLineEdit *>(nullptr), night);
            const QImage actual = picture(static_cast<ReadoutBox *>(nullptr), night);
            if (qEnvironmentVariableIsSet("VELMORA_READOUT_DUMP")) {
                const QDir dump(qEnvironmentVariable("VELMORA_READOUT_DUMP"));
                actual.save(dump.filePath(night ? "column-night-readouts.png" : "column-day-readouts.png"));
                expected.save(dump.filePath(night ? "column-night-line-edits.png" : "column-day-line-edits.png"));
            }
            QVERIFY2(difference(actual, expected).isEmpty(), qPrintable(difference(actual, expected)));
        }
    }

    void theFrameFollowsFocusPaletteAndSize()
    {
        Pair pair(QSize(100, 26), sansSerif(12, true), ".25");
        pair.edit->setReadOnly(true); // a focused line edit that draws no text cursor
        QApplication::setActiveWindow(&pair.window);
        QVERIFY(QTest::qWaitForWindowActive(&pair.window));
        const QImage unfocused = pair.picture(pair.box);

        pair.box->setFocus();
        const QImage focused = pair.picture(pair.box);
        QVERIFY(focused != unfocused);
        pair.edit->setFocus();
        QVERIFY(pair.picture(pair.box) == unfocused);
        const QImage editFocused = pair.picture(pair.edit);
        QVERIFY2(difference(focused, editFocused).isEmpty(), qPrintable(difference(focused, editFocused)));

        QPalette palette = pair.box->palette();
        palette.setColor(QPalette::Base, Qt::yellow);
        pair.box->setPalette(palette);
        pair.edit->setPalette(palette);
        QCoreApplication::processEvents();
        QVERIFY(pair.picture(pair.box).pixel(50, 13) == QColor(Qt::yellow).rgb());
        pair.edit->clearFocus();
        QVERIFY2(difference(pair.picture(pair.box), pair.picture(pair.edit)).isEmpty(), "palette");

        pair.box->resize(140, 30);
        pair.edit->resize(140, 30);
        QCoreApplication::processEvents();
        QVERIFY2(difference(pair.picture(pair.box), pair.picture(pair.edit)).isEmpty(), "size");
    }

    void tabReachesItAndCopyTakesItsText()
    {
        QWidget window;
        auto *before = new QLineEdit(&window);
        auto *box = new ReadoutBox(&window);
        auto *after = new QLineEdit(&window);
        box->setGeometry(0, 30, 100, 26);
        after->move(0, 60);
        box->setText("-.437");
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        before->setFocus();
        QTest::keyClick(before, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), box);

        QApplication::clipboard()->setText("something else");
        QTest::keyClick(box, Qt::Key_C, Qt::ControlModifier);
        QCOMPARE(QApplication::clipboard()->text(), QString("-.437"));
        QCOMPARE(box->text(), QString("-.437"));
        QVERIFY(!box->editor()); // copying is not typing

        QApplication::clipboard()->setText("something else");
        QContextMenuEvent menuRequest(QContextMenuEvent::Mouse, QPoint(5, 5), box->mapToGlobal(QPoint(5, 5)));
        QCoreApplication::sendEvent(box, &menuRequest);
        auto *menu = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        QVERIFY(menu);
        const QList<QAction *> actions = menu->actions();
        QCOMPARE(actions.size(), 1);
        QCOMPARE(actions.front()->text().remove('&'), QString("Copy"));
        actions.front()->trigger();
        menu->close();
        QCOMPARE(QApplication::clipboard()->text(), QString("-.437"));

        QTest::keyClick(box, Qt::Key_Tab);
        QCOMPARE(QApplication::focusWidget(), after);
    }

    void typingOpensALineEditUntilTheFocusLeaves()
    {
        QWidget window;
        auto *box = new ReadoutBox(&window);
        auto *other = new QLineEdit(&window);
        box->setGeometry(0, 0, 100, 26);
        other->move(0, 40);
        box->setAccessibleName("X rms");
        box->setText(".25");
        window.show();
        QApplication::setActiveWindow(&window);
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();

        QTest::keyClicks(box, "7x");
        QVERIFY(box->editor());
        QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(box);
        QCOMPARE(readout->childCount(), 1);
        QCOMPARE(readout->child(0)->object(), box->editor());
        QCOMPARE(readout->indexOfChild(readout->child(0)), 0);
        QCOMPARE(QApplication::focusWidget(), box->editor());
        QCOMPARE(box->editor()->text(), QString(".257x"));
        QCOMPARE(box->editor()->geometry(), box->rect());
        QCOMPARE(box->editor()->accessibleName(), QString("X rms"));
        QVERIFY(box->holdsTypedText());

        // An update overwrites what was typed, while typing and after.
        box->setText(".3");
        QCOMPARE(box->editor()->text(), QString(".3"));
        QTest::keyClick(box->editor(), Qt::Key_Backspace);
        other->setFocus();
        QVERIFY(!box->editor());
        QCOMPARE(readout->childCount(), 0);
        QCOMPARE(box->text(), QString("."));
        QVERIFY(box->holdsTypedText());
        QCoreApplication::processEvents(); // the line edit goes
        const QImage typed = window.grab(box->geometry()).toImage();
        box->setText(".3");
        QCOMPARE(box->text(), QString(".3"));
        QVERIFY(!box->holdsTypedText());
        box->setText(".");
        QCoreApplication::processEvents();
        QVERIFY(typed == window.grab(box->geometry()).toImage()); // it showed what was typed
    }

    void aScreenReaderReadsCaptionAndText()
    {
        QWidget window;
        auto *box = new ReadoutBox(&window);
        box->setGeometry(0, 0, 100, 26);
        box->setAccessibleName("X Guider Error");
        box->setText("-.437");
        window.show();
        QCoreApplication::processEvents();

        QAccessibleInterface *readout = QAccessible::queryAccessibleInterface(box);
        QVERIFY(readout);
        QCOMPARE(readout->role(), QAccessible::EditableText);
        QCOMPARE(readout->text(QAccessible::Name), QString("X Guider Error"));
        QCOMPARE(readout->text(QAccessible::Value), QString("-.437"));
        QVERIFY(readout->state().focusable);
        QAccessibleTextInterface *text = readout->textInterface();
        QVERIFY(text);
        QCOMPARE(text->characterCount(), 5);
        QCOMPARE(text->text(0, 5), QString("-.437"));
        QCOMPARE(text->text(1, 3), QString(".4"));
        const QRect second = text->characterRect(1);
        QVERIFY(!second.isEmpty());
        QVERIFY(second.left() > text->characterRect(0).left());
        QCOMPARE(text->offsetAtPoint(second.center()), 1);

        box->setText(".1");
        QCOMPARE(readout->text(QAccessible::Value), QString(".1"));
    }
};

QTEST_MAIN(ReadoutBoxTest)
#include "readout_box_test.moc"
