#pragma once

#include "QVTableSections.h"

#include <QAbstractListModel>

class QVTableView;

// The roles of a sectioned table's flat rows that the table itself answers; from ClientRole on
// (and Qt::DisplayRole) the table's view delegate answers.
namespace QVTableRoles {
enum : int {
    SectionRole = Qt::UserRole + 1,   // qint64
    RowRole,                          // qint64; -1 on a header row
    IsHeaderRole,                     // bool
    CornerStyleRole,                  // qint64, corner bits of an item row's card (QVTaskRowView)
    FoldedRole,                       // bool, header rows: the section is folded
    ShowsItemCountRole,               // bool, header rows: the title is followed by the count
    ItemCountRole,                    // qint64, header rows: the count shown
    ClientRole = Qt::UserRole + 100,
};
}

// The one flat Qt model of a sectioned table: a header row per section when grouped, then the
// section's item rows. It keeps the row count of each section as the view delegate last reported
// it, and changes them only through the operations below, each announced to Qt's views as the
// rows it inserts, removes or moves. Header rows are never selectable, dragged or dropped on.
class QVTableFlatModel : public QAbstractListModel
{
    Q_OBJECT
public:
    explicit QVTableFlatModel(QVTableView *view);

    const QVTableSections &sections() const { return m_sections; }

    // Counts afresh from the view delegate (a full reload).
    void reload();
    // Counts afresh and reloads only when the counts differ from the table's (the selection and
    // the rows stay as they are otherwise).
    void recount();
    // Sections first..last are new; their counts are asked. Nothing when `first` lies past the
    // sections.
    void insertSections(qint64 first, qint64 last);
    // False (nothing changed) when the run does not lie within the sections.
    bool deleteSections(qint64 first, qint64 last);
    // One item row more or less at the path; false when the path lies outside the sections or
    // past the section's rows.
    bool insertRow(const QVIndexPath &path);
    bool deleteRow(const QVIndexPath &path);
    // Moves an item row within its section; false when either path names no item row.
    bool moveRow(const QVIndexPath &from, const QVIndexPath &to);
    // Brings a section's count to `count` by removing or adding item rows at its end.
    void setSectionCount(qint64 section, qint64 count);
    // Tells the views that rows look different (corners, content, header state).
    void rowChanged(qint64 flatRow);
    void sectionRowsChanged(qint64 section);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    Qt::DropActions supportedDragActions() const override { return Qt::MoveAction; }

private:
    QVTableSections askedSections() const;
    qint64 askedCount(qint64 section) const;

    QVTableView *m_view;
    QVTableSections m_sections;
};
