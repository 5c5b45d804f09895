#pragma once

#include <QLabel>
#include <QTextDocument>

namespace QuorvaTest {

// Whether the label shows its text as it stands: plain, or left to guess and given nothing that
// looks like markup.
inline bool showsPlainText(const QLabel &label)
{
    return label.textFormat() == Qt::PlainText
           || (label.textFormat() == Qt::AutoText && !Qt::mightBeRichText(label.text()));
}

// Texts that a label reading markup would show otherwise: a picture fetched from anywhere, bold.
inline QStringList markupTexts()
{
    return {QStringLiteral("<img src=\"https://example.org/t.png\">Trip"), QStringLiteral("<b>Bold</b> move")};
}

} // namespace QuorvaTest
