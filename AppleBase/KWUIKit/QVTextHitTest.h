#pragma once

#include <QPointF>

class QTextEdit;

// The index of the character drawn under `viewportPoint` of a text view (viewport coordinates,
// scrolling taken into account), or -1 where no character is drawn.
int QVCharacterIndexAt(const QTextEdit *view, const QPointF &viewportPoint);
