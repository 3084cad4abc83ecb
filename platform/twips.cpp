/*
 * Converts the layout's twips to pixels and picks fonts that keep labels inside it. Every
 * conversion asks for the primary screen's logical DPI anew, and 96 stands in when there is no
 * screen or no usable value.
 */
#include "twips.h"

#include <QFont>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QScreen>

#include <cmath>

namespace velmora {

namespace {
double logicalDpi()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    const double dpi = screen ? screen->logicalDotsPerInchX() : 96.0;
    return dpi > 0 ? dpi : 96.0;
}
} // namespace

// Rounds to the nearest pixel: at 96 DPI, 1000 twips are 66.67, so 67.
int twipsToPixels(double twips) { return int(std::lround(twips * logicalDpi() / 1440.0)); }

double pixelsToTwips(int pixels) { return pixels * 1440.0 / logicalDpi(); }

QRect twipsRect(double left, double top, double width, double height)
{
    return QRect(twipsToPixels(left), twipsToPixels(top), twipsToPixels(width), twipsToPixels(height));
}

QFont designFont(const char *family, double points, bool bold)
{
    QFont font(QString::fromLatin1(family));
    font.setPointSizeF(points);
    font.setBold(bold);
    return font;
}

QFont fittedFont(QFont font, const QString &text, QSize room)
{
    const auto fits = [&] {
        const QFontMetrics metrics(font);
        const QRect ink = metrics.tightBoundingRect(text);
        // right() is the last inked column, hence "<". bottom() counts from the baseline, so the
        // ascent is added to measure from the line's top.
        return ink.right() < room.width() && metrics.ascent() + ink.bottom() < room.height();
    };
    // A few points smaller at most: a label never shrinks to nothing.
    const double smallest = font.pointSizeF() * 0.75;
    // A 12 point font stops at about 9 points and is returned even if the text still does not fit.
    while (!fits() && font.pointSizeF() - 0.1 >= smallest)
        font.setPointSizeF(font.pointSizeF() - 0.1);
    return font;
}

void installFontSubstitutes()
{
    // The narrow face keeps the labels within the space the layout gives them.
    QFont::insertSubstitutions("MS Sans Serif", {"Liberation Sans Narrow", "Liberation Sans", "DejaVu Sans"});
    QFont::insertSubstitutions("Century Gothic", {"URW Gothic", "URW Gothic L", "DejaVu Sans"});
}

} // namespace velmora
