#pragma once

// Helpers of the tests of the sort rules: dates by day number and group names by localization key.

#include "QVDate.h"
#include "QVLocalizedString.h"

#include <QString>

namespace QuorvaTest {

// Day n counted from 15 May 2024 00:00 UTC.
inline QVDate day(int n)
{
    return QVDate::fromTimeIntervalSince1970(1715760000.0 + n * 86400.0);
}

// Day n, or no date for 0.
inline QVDate dayOrNone(int n)
{
    return n ? day(n) : QVDate();
}

// A group name given as a localization key (its text is the sort key), or as "=name" for the
// name as it stands; empty gives no name.
inline QString groupText(const QString &given)
{
    if (given.isEmpty())
        return QString();
    if (given.startsWith(QLatin1Char('=')))
        return given.mid(1);
    return QVLocalizedString(given);
}

} // namespace QuorvaTest
