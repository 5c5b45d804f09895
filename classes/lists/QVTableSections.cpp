/*
 * Converts between flat row numbers and section paths by walking the item counts from the first
 * section on. Nothing but the counts and the grouped flag is stored, so a change of either takes
 * effect at the next call.
 */
#include "QVTableSections.h"

qint64 QVTableSections::rowCount() const
{
    return sectionStart(sectionCount());
}

qint64 QVTableSections::sectionStart(qint64 section) const
{
    // For section 0 the range ends at -1 and the sum is 0.
    return rowsOfSections(0, section - 1);
}

qint64 QVTableSections::rowsOfSections(qint64 first, qint64 last) const
{
    qint64 rows = 0;
    for (qint64 s = qMax<qint64>(first, 0); s <= last && s < sectionCount(); ++s)
        rows += m_counts[s] + headerRows();
    return rows;
}

QVIndexPath QVTableSections::rowIndexToIndexPath(qint64 flatRow) const
{
    if (m_counts.isEmpty())
        return QVIndexPath(0, 0);
    const qint64 g = headerRows();
    qint64 rest = flatRow;
    for (qint64 s = 0; s < sectionCount(); ++s) {
        // With grouped counts 2 and 3, flat row 4 leaves 1 after the first section's three rows
        // and gives (1, 0).
        if (rest <= m_counts[s])
            return QVIndexPath(s, rest - g);
        rest -= m_counts[s] + g;
    }
    return QVIndexPath(sectionCount() - 1, 0);
}

std::optional<QVIndexPath> QVTableSections::pathOfRow(qint64 flatRow) const
{
    const qint64 g = headerRows();
    qint64 rest = flatRow;
    for (qint64 s = 0; rest >= 0 && s < sectionCount(); ++s) {
        // Strictly less, unlike rowIndexToIndexPath, so an ungrouped section's end belongs to the
        // next section.
        if (rest < m_counts[s] + g)
            return QVIndexPath(s, rest - g);
        rest -= m_counts[s] + g;
    }
    return std::nullopt;
}

qint64 QVTableSections::indexPathToRowIndex(const QVIndexPath &path) const
{
    const qint64 start = sectionStart(path.section());
    return path.isSection() ? start : start + path.row() + headerRows();
}

bool QVTableSections::isHeaderRow(qint64 flatRow) const
{
    const std::optional<QVIndexPath> path = pathOfRow(flatRow);
    return path && path->isSection();
}

bool QVTableSections::hasItem(const QVIndexPath &path) const
{
    return path.section() >= 0 && path.section() < sectionCount() && path.row() >= 0
           && path.row() < m_counts[path.section()];
}

qint64 QVTableSections::cornerStyle(const QVIndexPath &path) const
{
    if (!hasItem(path))
        return 0;
    qint64 style = 0;
    if (path.row() == 0)
        style |= 3;
    // Not an else: a section's sole row is first and last and gets 15.
    if (path.row() + 1 == m_counts[path.section()])
        style |= 12;
    return style;
}

qint64 QVTableSections::dropRow(qint64 proposed, std::optional<qint64> highestDraggedRow)
{
    // Dragging row 2 to a drop above row 5 gives 4, while a drop above row 1 stays 1.
    return highestDraggedRow && *highestDraggedRow >= 0 && *highestDraggedRow < proposed ? proposed - 1 : proposed;
}

double QVTableSections::totalHeight(const std::function<double(const QVIndexPath &)> &heightOf) const
{
    double total = 0;
    for (qint64 s = 0; s < sectionCount(); ++s) {
        if (m_grouped)
            total += heightOf(QVIndexPath(s, QVIndexPath::SectionRow));
        for (qint64 row = 0; row < m_counts[s]; ++row)
            total += heightOf(QVIndexPath(s, row));
    }
    // The 2 per row has to match the spacing the view puts into its row heights.
    return total > 0 ? total + 2.0 * rowCount() : 0;
}
