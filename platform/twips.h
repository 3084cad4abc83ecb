#pragma once

#include <QFont>
#include <QRect>

class QWidget;

namespace velmora {

/// Twips (1/1440 inch) to pixels at the screen's logical DPI, and back.
/// At 96 DPI there are 15 twips to a pixel.
int twipsToPixels(double twips);
double pixelsToTwips(int pixels);

/// A control's rectangle from left, top, width and height in twips.
QRect twipsRect(double left, double top, double width, double height);

/// Maps the program's Windows fonts to installed look-alikes, once at start-up.
void installFontSubstitutes();

/// A window's font by its design name and size in points (the substitutes map the name).
QFont designFont(const char *family, double points, bool bold = false);
/// The windows' usual face, "MS Sans Serif", at a size in points.
inline QFont sansSerif(double points, bool bold = false) { return designFont("MS Sans Serif", points, bold); }

/// `font` as it is when one line of `text` in it fits `room` (its ink within the width, and
/// within the height below the top of the line); otherwise at the largest smaller size, in
/// steps of a tenth of a point, that fits. The substitute faces run wider than the design's
/// in places, and a label keeps its design place.
QFont fittedFont(QFont font, const QString &text, QSize room);

} // namespace velmora
