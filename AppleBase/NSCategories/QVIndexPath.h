#pragma once

#include <QtGlobal>

// A place in a sectioned list: the section first, the row second. The tables address a section's
// header row with the row -1 (all bits set when read unsigned).
class QVIndexPath
{
public:
    static constexpr qint64 SectionRow = -1;

    QVIndexPath() = default;
    QVIndexPath(qint64 section, qint64 row)
        : m_section(section)
        , m_row(row)
    {
    }
    static QVIndexPath indexPathForRow(qint64 row, qint64 section) { return QVIndexPath(section, row); }

    qint64 section() const { return m_section; }
    qint64 row() const { return m_row; }
    // Whether this addresses a section's header row.
    bool isSection() const { return m_row == SectionRow; }

    bool operator==(const QVIndexPath &other) const = default;
    auto operator<=>(const QVIndexPath &other) const = default;

private:
    qint64 m_section = 0;
    qint64 m_row = 0;
};
