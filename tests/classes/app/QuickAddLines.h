#pragma once

// Lines of a given length for the tests of quick add's length limit.

#include <QString>

namespace QuickAddLines {

// A line of plain words, `length` characters long.
inline QString wordsLine(qsizetype length)
{
    QString line;
    while (line.size() < length)
        line += QStringLiteral("word ");
    line.truncate(length);
    return line;
}

} // namespace QuickAddLines
