#pragma once

#include <QtGlobal>

// A place in a sectioned list: section first, row second. In the tables of the interface a row
// of -1 addresses a section's header row.
struct QVIndexPath
{
    qsizetype section = 0;
    qsizetype row = 0;

    static QVIndexPath indexPathForRow(qsizetype row, qsizetype section) { return {section, row}; }

    friend bool operator==(const QVIndexPath &, const QVIndexPath &) = default;
};
