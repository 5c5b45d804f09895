#pragma once

#include "KWTextAttributes.h"

#include <QString>

class QTextDocument;

// Measures the width of one line of text in a style. Layout calculators take one, so that the
// fonts of the machine decide the widths in the program while tests use a fixed width per
// character and get the same frames everywhere.
class QVTextMeasurer
{
public:
    virtual ~QVTextMeasurer() = default;
    // The width of `text` on one line in `attributes` (its font, or the application's font).
    virtual qreal width(const QString &text, const KWTextAttributes &attributes) const = 0;
    // The height of `text` broken into lines `width` wide in `attributes` (font, line spacing,
    // line height limits, spacing before paragraphs, line breaking), as a text view without
    // margins shows it: the text laid out by fillDocument. Line breaks ("\n") start paragraphs.
    // The default lays the text out with the fonts themselves.
    virtual qreal height(const QString &text, const KWTextAttributes &attributes, qreal width) const;

    // Replaces the document's content by the plain text in `attributes`: every paragraph in its
    // block format, all text in its character format, the default font its font (else the
    // application's), and no document margin. What a read-only text view shows and what height()
    // measures, so the two agree.
    static void fillDocument(QTextDocument *document, const QString &text, const KWTextAttributes &attributes);
};

// Widths from the fonts themselves.
class QVFontTextMeasurer : public QVTextMeasurer
{
public:
    qreal width(const QString &text, const KWTextAttributes &attributes) const override;
    // One shared instance.
    static const QVFontTextMeasurer &shared();
};

// Every character (UTF-16 unit) is `characterWidth` wide, whatever the style.
class QVFixedWidthTextMeasurer : public QVTextMeasurer
{
public:
    explicit QVFixedWidthTextMeasurer(qreal characterWidth = 7) : m_characterWidth(characterWidth) {}
    qreal width(const QString &text, const KWTextAttributes &) const override
    {
        return m_characterWidth * text.size();
    }

private:
    qreal m_characterWidth;
};
