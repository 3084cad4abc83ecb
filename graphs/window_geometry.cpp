/*
 * Stores a widget's geometry in twips and puts it back later, measuring position at the frame and
 * size at the drawing area. Saving sets the flag that both apply functions require, so applying
 * before a first save changes nothing.
 */
#include "window_geometry.h"

#include "twips.h"

#include <QWidget>

namespace velmora {

namespace {

bool canApply(const QWidget &window, const WindowMemory &memory)
{
    return memory.remembered && !window.isMinimized() && !window.isMaximized() && !window.isFullScreen();
}

} // namespace

void rememberWindowGeometry(const QWidget &window, WindowMemory &memory)
{
    const QRect normal = window.normalGeometry();
    // The normal geometry is the drawing area's, so the frame's left and top thickness comes from
    // the current geometry: with offset (4, 24), a drawing area at (104, 124) is stored as (100,
    // 100).
    const QPoint frameOffset = window.geometry().topLeft() - window.frameGeometry().topLeft();
    const QPoint framePos = normal.topLeft() - frameOffset;
    memory.width = float(pixelsToTwips(normal.width()));
    memory.height = float(pixelsToTwips(normal.height()));
    memory.top = float(pixelsToTwips(framePos.y()));
    memory.left = float(pixelsToTwips(framePos.x()));
    memory.remembered = true;
}

void applyRememberedSize(QWidget &window, const WindowMemory &memory)
{
    if (!canApply(window, memory))
        return;
    window.resize(twipsToPixels(memory.width), window.height());
    window.resize(window.width(), twipsToPixels(memory.height));
}

void applyRememberedGeometry(QWidget &window, const WindowMemory &memory)
{
    if (!canApply(window, memory))
        return;
    applyRememberedSize(window, memory);
    window.move(window.x(), twipsToPixels(memory.top));
    window.move(twipsToPixels(memory.left), window.y());
}

} // namespace velmora
