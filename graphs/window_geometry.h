#pragma once

#include "tracking_state.h"

class QWidget;

/// A graph window's geometry in twips: left and top of the frame, width and height of the
/// drawing area (the frame's own size belongs to the window manager).
namespace velmora {

/// Reads width, height, top and left, in that order. A minimized or maximized window gives
/// its normal geometry, the one it comes back to.
void rememberWindowGeometry(const QWidget &window, WindowMemory &memory);

/// Sets the remembered width, then height. Nothing happens while nothing was remembered or
/// the window is minimized or maximized.
void applyRememberedSize(QWidget &window, const WindowMemory &memory);

/// Sets the remembered width, height, top and left, in that order, on the same terms.
void applyRememberedGeometry(QWidget &window, const WindowMemory &memory);

} // namespace velmora
