/*
 * Turns the objects of list rows into drag data and back. One row's object goes through
 * dataForObject, while several are gathered by repeated appendObject calls into a single
 * container. On the drop side, items splits either form into single pieces and objectOf finds the
 * stored object behind a piece.
 */
#include "QVTableDragData.h"

#include "Context.h"
#include "Goal.h"
#include "KWPasteboard.h"
#include "Project.h"
#include "Task.h"

QVTableDragData::QVTableDragData()
{
    // The empty value merely lists the private type among the offered formats; the rows themselves
    // travel in m_items.
    setData(KWPasteboardTypes::TypePrivate, QByteArray());
}

QVTableDragData::~QVTableDragData() = default;

QMimeData *QVTableDragData::dataForObject(const QVObjectPtr &object)
{
    if (!object)
        return nullptr;
    auto data = std::make_unique<QMimeData>();
    bool written = false;
    if (object->isTask())
        written = KWPasteboard::writeObject(*data, static_cast<const Task &>(*object));
    else if (object->isProject())
        written = KWPasteboard::writeObject(*data, static_cast<const Project &>(*object));
    else if (object->isContext())
        written = KWPasteboard::writeObject(*data, static_cast<const Context &>(*object));
    else if (object->isGoal())
        written = KWPasteboard::writeObject(*data, static_cast<const Goal &>(*object));
    return written ? data.release() : nullptr;
}

bool QVTableDragData::appendObject(const QVObjectPtr &object)
{
    QMimeData *data = dataForObject(object);
    if (!data)
        return false;
    m_items.emplace_back(data);
    return true;
}

QList<const QMimeData *> QVTableDragData::items(const QMimeData *data)
{
    QList<const QMimeData *> result;
    // Rows are recognised by the class of the object, not by its bytes. The pointers returned stay
    // owned by `data` and die with it.
    if (const auto *rows = qobject_cast<const QVTableDragData *>(data)) {
        for (const std::unique_ptr<QMimeData> &item : rows->m_items)
            result.append(item.get());
    } else if (data) {
        result.append(data);
    }
    return result;
}

QVObjectPtr QVTableDragData::objectOf(const QMimeData &item)
{
    if (TaskPtr task = KWPasteboard::readObject<Task>(item))
        return task;
    if (ProjectPtr project = KWPasteboard::readObject<Project>(item))
        return project;
    if (ContextPtr context = KWPasteboard::readObject<Context>(item))
        return context;
    if (GoalPtr goal = KWPasteboard::readObject<Goal>(item))
        return goal;
    return nullptr;
}
