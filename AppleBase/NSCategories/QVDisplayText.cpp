/*
 * Bounds the length of text for drawing and turns tool tip text into escaped markup.
 */
#include "QVDisplayText.h"

#include "QVStringHelpers.h"

QString stringForDisplay(const QString &text)
{
    return stringByCuttingToLength(text, QVDisplayTextLimit);
}

QString plainTextToolTip(const QString &text)
{
    if (text.isEmpty())
        return text;
    // Escaping comes first so the inserted breaks stay markup.
    return QStringLiteral("<qt>") + text.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"))
           + QStringLiteral("</qt>");
}
