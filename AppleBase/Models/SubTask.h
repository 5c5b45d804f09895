#pragma once

#include "QVObject.h"

#include <QStringList>
#include <QVariantMap>

class SubTask;
using SubTaskPtr = std::shared_ptr<SubTask>;

// One checklist line of a task. It belongs to one task instance: the task's uuid plus a repeat
// number, where no repeat number (none or empty) means the task itself and a non-empty one a
// dated instance of a repeating task. `completed` set means the line is ticked; `position` is its
// manual order among the instance's subtasks, kept under "pos" on the wire.
class SubTask : public QVObject
{
public:
    SubTask() = default;

    bool initWithDictionay(const nlohmann::json &dict) override;
    nlohmann::json toDictionary() const override;

    // A new subtask with the same identity, texts, times and position; the sequence number and
    // the trashed time are not carried.
    SubTaskPtr copy() const;

    // True when `other` is a subtask and both uuids are none, or both equal.
    bool isEqual(const QVObject *other) const;

    // Takes the position the subtask table holds for this uuid (0 without such a row); leaves
    // the position as it is while no database is open.
    void reloadPosition();

    QString description() const override;

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldTitle = FirstOwnField, FieldTaskId, FieldRepeatNo, FieldHidden };
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString taskId() const { return m_taskId; }
    void setTaskId(const QString &taskId) { setField(m_taskId, taskId, FieldTaskId); }
    QString repeatNo() const { return m_repeatNo; }
    void setRepeatNo(const QString &repeatNo) { setField(m_repeatNo, repeatNo, FieldRepeatNo); }
    QVDate hidden() const { return m_hidden; }
    void setHidden(const QVDate &hidden) { setField(m_hidden, hidden, FieldHidden); }

    bool isSubTask() const override { return true; }

    // ---- Pasteboard form (KWPasteboard) ----
    // Offered under the types of a plain string; the list names the stored subtask.
    QStringList writableTypesForPasteboard() const;
    // "QVKeyObjectUUID" only. The type does not change it.
    QVariantMap pasteboardPropertyListForType(const QString &type) const;
    // UTF-8 plain text.
    static QStringList readableTypesForPasteboard();
    // Always KWPasteboardTypes::ReadingAsPropertyList.
    static qint32 readingOptionsForType(const QString &type);
    // The stored subtask of the uuid; null when none is stored.
    static SubTaskPtr fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &type);

private:
    QString m_title;
    QString m_taskId;
    QString m_repeatNo;
    QVDate m_hidden;
};
