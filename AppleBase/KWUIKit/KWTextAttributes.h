#pragma once

#include "QVAttributedString.h"

#include <QColor>
#include <QFont>
#include <QPointF>
#include <QRectF>
#include <QString>
#include <QTextBlockFormat>
#include <QTextCharFormat>

#include <optional>

class QPainter;

// How the lines of a text break: by word, by character, clipped at the end of one line, or
// truncated at the tail with an ellipsis.
enum class KWLineBreakMode { ByWordWrapping, ByCharWrapping, ByClipping, ByTruncatingTail };

// A shadow drawn under a text: its colour and its offset in the design's terms (y up, so
// (0, -1) lies one point below the glyphs). No blur.
struct KWShadow
{
    QColor color;
    QPointF offset{0, -1};

    bool operator==(const KWShadow &other) const = default;
};

// A paragraph style. A new one has the platform's defaults: natural alignment (left in a
// left-to-right text), word wrapping, no line spacing, no line-height limits, no spacing before.
struct KWParagraphStyle
{
    std::optional<Qt::Alignment> alignment;   // none: the natural alignment
    KWLineBreakMode lineBreakMode = KWLineBreakMode::ByWordWrapping;
    qreal lineSpacing = 0;
    qreal minimumLineHeight = 0;   // 0: no limit
    qreal maximumLineHeight = 0;   // 0: no limit
    qreal paragraphSpacingBefore = 0;
    // Made as a copy of the platform's default style rather than as a new style.
    bool copiedFromDefault = false;

    bool operator==(const KWParagraphStyle &other) const = default;
};

// The attributes of one text element of the interface: only what the element fixes is set; what
// it leaves out is whatever the receiving control uses. A plain value: every copy is its own.
struct KWTextAttributes
{
    std::optional<QFont> font;
    std::optional<QColor> foregroundColor;
    std::optional<KWShadow> shadow;
    std::optional<KWParagraphStyle> paragraphStyle;
    bool underline = false;
    bool strikethrough = false;
    std::optional<Qt::CursorShape> cursor;
    std::optional<qreal> baselineOffset;   // points up

    bool operator==(const KWTextAttributes &other) const = default;

    // The character and block formats of a rich text (the shadow has no rich-text form: draw()
    // paints it).
    QTextCharFormat charFormat() const;
    QTextBlockFormat blockFormat() const;
    QVAttributedString attributedString(const QString &text) const;

    // The font to measure and draw with: the entry's, or `fallback` when it leaves the font out.
    QFont fontOr(const QFont &fallback) const { return font.value_or(fallback); }
    // The size of the text on one line.
    QSizeF size(const QString &text, const QFont &fallbackFont = QFont()) const;
    // Draws the text in `rect` (its shadow first), aligned and broken as the paragraph style
    // says, vertically centred; colours and font the entry leaves out come from the painter.
    void draw(QPainter &painter, const QRectF &rect, const QString &text) const;
};
