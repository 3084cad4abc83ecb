#pragma once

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

} // namespace velmora
