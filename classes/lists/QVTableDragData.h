#pragma once

#include "QVObject.h"

#include <QList>
#include <QMimeData>

#include <memory>
#include <vector>

// What a drag of list rows carries: one row is one QMimeData in the KWPasteboard form of its
// entity; several rows are one QVTableDragData holding one such QMimeData per row, in row order,
// and offering only the private type itself (a reader of single items finds nothing to take).
class QVTableDragData : public QMimeData
{
    Q_OBJECT
public:
    QVTableDragData();
    ~QVTableDragData() override;

    // Adds the item of one row; false for an object of no draggable kind.
    bool appendObject(const QVObjectPtr &object);
    qsizetype count() const { return qsizetype(m_items.size()); }

    // The items a drop holds: the rows of a QVTableDragData, else the data itself.
    static QList<const QMimeData *> items(const QMimeData *data);
    // The data of one row's object; null for an object of no draggable kind (owned by the caller).
    static QMimeData *dataForObject(const QVObjectPtr &object);
    // The stored task, project, context or goal an item names; null when it names none.
    static QVObjectPtr objectOf(const QMimeData &item);

private:
    std::vector<std::unique_ptr<QMimeData>> m_items;
};
