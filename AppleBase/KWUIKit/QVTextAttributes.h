#pragma once

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QSizeF>
#include <QString>
#include <QtGlobal>
#include <optional>

class QPainter;

// A shadow under drawn text. The offset is given as the interface's style values give it, with y
// growing upwards: (0, -1) puts the shadow one point below the glyphs. Drawing turns it into the
// widget's downward y.
struct QVTextShadow
{
    QColor color;
    QPointF offset{0, -1};

    bool operator==(const QVTextShadow &other) const = default;
};

// How a kit control draws a short text of its own: font, colour, an optional shadow and the
// horizontal alignment inside a rectangle. Unset colour means black.
struct QVTextAttributes
{
    QFont font;
    QColor color;
    std::optional<QVTextShadow> shadow;
    Qt::Alignment alignment = Qt::AlignLeft;
    bool underline = false;

    bool operator==(const QVTextAttributes &other) const = default;

    // The size of one line of `text` in this font (advance width, line height).
    QSizeF size(const QString &text) const;
    // Draws one line with its top left corner at `topLeft`: the shadow first, then the text.
    void draw(QPainter &painter, const QPointF &topLeft, const QString &text) const;
    // Draws one line aligned horizontally in `rect` by `alignment`, vertically at its top.
    void draw(QPainter &painter, const QRectF &rect, const QString &text) const;
    // The shadow offset in the widget's coordinates (y grows downwards).
    static QPointF widgetOffset(const QPointF &offset);
};

// The placeholder of the kit's text views: its text and style, and where it is drawn.
struct QVTextPlaceholder
{
    QString text;
    QColor color;   // unset: the system grey
    std::optional<QFont> font;
    std::optional<QVTextShadow> shadow;
    QPointF inset;

    // Built from colour, font and shadow in that order and cut at the first one unset: without a
    // font the view's own font is used and the shadow is left out too.
    QVTextAttributes attributes(const QFont &viewFont) const;
    // Draws the text at the inset (nothing for an empty text).
    void draw(QPainter &painter, const QFont &viewFont) const;
};
