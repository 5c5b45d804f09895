#pragma once

#include "QVIndexPath.h"

#include <QList>
#include <functional>
#include <optional>

// The flat rows of a sectioned list: the sections in order, each an optional header row (when the
// list is grouped) followed by its item rows. Plain arithmetic between flat row numbers and index
// paths (section, row; row -1 is the section's header).
class QVTableSections
{
public:
    QVTableSections() = default;
    QVTableSections(const QList<qint64> &counts, bool grouped)
        : m_counts(counts)
        , m_grouped(grouped)
    {
    }

    const QList<qint64> &counts() const { return m_counts; }
    QList<qint64> &counts() { return m_counts; }
    bool isGrouped() const { return m_grouped; }
    void setGrouped(bool grouped) { m_grouped = grouped; }
    qint64 sectionCount() const { return m_counts.size(); }
    qint64 count(qint64 section) const { return section >= 0 && section < sectionCount() ? m_counts[section] : 0; }
    // 1 for the header row of a grouped list, else 0.
    qint64 headerRows() const { return m_grouped ? 1 : 0; }

    // Flat rows of all sections: no row at all without sections.
    qint64 rowCount() const;
    // The flat row of a section's header (its first flat row, also when ungrouped).
    qint64 sectionStart(qint64 section) const;
    // The flat rows of sections first..last.
    qint64 rowsOfSections(qint64 first, qint64 last) const;
    // Flat row -> index path: (0, 0) without sections; past the end (last section, 0). In an
    // ungrouped list a row one past a section's last item gives (section, count).
    QVIndexPath rowIndexToIndexPath(qint64 flatRow) const;
    // The path of an existing flat row (also in an ungrouped list of several sections); none
    // outside the rows.
    std::optional<QVIndexPath> pathOfRow(qint64 flatRow) const;
    // Index path -> flat row (a header path gives the section's first flat row).
    qint64 indexPathToRowIndex(const QVIndexPath &path) const;
    bool isHeaderRow(qint64 flatRow) const;
    // Whether the path names an item row that exists.
    bool hasItem(const QVIndexPath &path) const;

    // Corner bits of an item row's card (3 on the first row, 12 added on the last).
    qint64 cornerStyle(const QVIndexPath &path) const;

    // The row a drop proposed above flat row `proposed` goes to, given the highest row of this
    // table's own drag under way (none for a drag from elsewhere): one less when that row lies
    // above it, since it leaves its place.
    static qint64 dropRow(qint64 proposed, std::optional<qint64> highestDraggedRow);

    // Heights of the flat rows added up, plus the 2-unit spacing of each row; 0 for no rows.
    double totalHeight(const std::function<double(const QVIndexPath &)> &heightOf) const;

private:
    QList<qint64> m_counts;
    bool m_grouped = true;
};
