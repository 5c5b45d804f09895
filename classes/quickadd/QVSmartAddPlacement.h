#pragma once

#include <QPoint>
#include <QRect>
#include <QSize>

class QWidget;

// Where the quick-add window stands: the first time on the screen under the pointer, centred
// across it and high enough that the help panel can open below the line; afterwards where the
// user left it, brought back inside the screen's available area (without panels and docks)
// whenever it, or the help panel it grows by, would pass an edge.
namespace QVSmartAddPlacement {

// The top left corner of a frame `frame` large that may grow downwards by `growth`: centred
// across `available`, with a quarter of the height left over above it; pushed inside the area.
QPoint firstOrigin(const QSize &frame, int growth, const QRect &available);

// Places `window` (a top-level window; moved by its frame): `first` puts it at firstOrigin on
// the screen under the pointer, otherwise it only comes back inside its screen's available area,
// counting `growth` pixels more below it.
void place(QWidget *window, int growth, bool first);

// Moves `window` up as far as its frame passes the bottom edge of its screen's available area
// (never above the area's top): the help panel has just grown it.
void liftAboveBottomEdge(QWidget *window);

} // namespace QVSmartAddPlacement
