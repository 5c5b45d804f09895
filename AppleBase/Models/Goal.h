#pragma once

#include "QVObject.h"

#include <QStringList>
#include <QVariantMap>

class Goal;
using GoalPtr = std::shared_ptr<Goal>;

// A longer-term aim that projects and tasks serve. Tasks and projects refer to a goal by its uuid
// and keep a copy of its name; the goal table keeps those copies in step. A goal can be completed,
// trashed and archived (the base times), has a manual position (wire key "pos") and the grouping
// chosen for its task list ("group_by"). Goals have neither dates nor a priority.
class Goal : public QVObject
{
public:
    Goal() = default;

    // Base keys, then "name", "notes", "group_by" (texts; anything else reads as none) and "pos".
    bool initWithDictionay(const nlohmann::json &dict) override;
    // Base keys (with "completed" and "trashed" always, 0 when not set), "name", "notes" and
    // "group_by" (null when none) and "pos".
    nlohmann::json toDictionary() const override;
    // The JSON text of the dictionary form.
    QString description() const override;

    bool isGoal() const override { return true; }

    // ---- Pasteboard form (KWPasteboard) ----
    // Offered under the types of a plain string; the list names the stored goal.
    QStringList writableTypesForPasteboard() const;
    // "QVKeyObjectUUID" only. The type does not change it.
    QVariantMap pasteboardPropertyListForType(const QString &type) const;
    // Plain text (UTF-8 plain text among it).
    static QStringList readableTypesForPasteboard();
    // Always KWPasteboardTypes::ReadingAsPropertyList.
    static qint32 readingOptionsForType(const QString &type);
    // The stored goal of the uuid; null when none is stored.
    static GoalPtr fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &type);
    // Editable unless deleted, trashed or archived.
    bool isEditable() const override;
    // Owned by a box only: Goals (15) holds the open goals, Trash (10) the trashed ones that are
    // not deleted, Completed (9) the completed ones that are neither deleted, trashed nor archived.
    bool isBelongTo(const QVObject *owner) const override;

    // Another goal with the same non-empty uuid, or this very object.
    bool isEqual(const QVObject *other) const;
    bool isMatchObj(const QVObject *other) const { return isEqual(other); }

    // Sort keys: always the distant future, so goals sort after every dated item.
    QVDate comparableStartAt() const { return QVDate::distantFuture(); }
    QVDate comparableEndAt() const { return QVDate::distantFuture(); }

    // Takes the stored position of this goal's row (0 without a row or without a database).
    void reloadPosition();

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldTitle = FirstOwnField, FieldNotes, FieldGroupby };
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString notes() const { return m_notes; }
    void setNotes(const QString &notes) { setField(m_notes, notes, FieldNotes); }
    QString groupby() const { return m_groupby; }
    void setGroupby(const QString &groupby) { setField(m_groupby, groupby, FieldGroupby); }
    // Goals have no priority.
    qint64 priority() const { return 0; }

private:
    QString m_title;
    QString m_notes;
    QString m_groupby;
};
