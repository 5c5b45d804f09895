#pragma once

#include "KWTextAttributes.h"

#include <QString>

// Measures the width of one line of text in a style. Layout calculators take one, so that the
// fonts of the machine decide the widths in the program while tests use a fixed width per
// character and get the same frames everywhere.
class QVTextMeasurer
{
public:
    virtual ~QVTextMeasurer() = default;
    // The width of `text` on one line in `attributes` (its font, or the application's font).
    virtual qreal width(const QString &text, const KWTextAttributes &attributes) const = 0;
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
