#pragma once

#include "KWTextAttributes.h"

#include <QPointF>
#include <QString>
#include <optional>

class QPainter;

// Draws one line of `text` with its top left corner at `topLeft` (its shadow first), unbroken.
void QVDrawTextAt(QPainter &painter, const KWTextAttributes &attributes, const QPointF &topLeft, const QString &text);

// The placeholder of the kit's text views: its text and style, and where it is drawn.
struct QVTextPlaceholder
{
    QString text;
    QColor color;   // unset: the system grey
    std::optional<QFont> font;
    std::optional<KWShadow> shadow;
    QPointF inset;

    // Built from colour, font and shadow in that order and cut at the first one unset: without a
    // font the view's own font is used and the shadow is left out too.
    KWTextAttributes attributes(const QFont &viewFont) const;
    // Draws the text at the inset (nothing for an empty text).
    void draw(QPainter &painter, const QFont &viewFont) const;
};
