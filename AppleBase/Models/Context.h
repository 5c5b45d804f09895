#pragma once

#include "QVObject.h"

#include <QStringList>
#include <QVariantMap>

class Context;
using ContextPtr = std::shared_ptr<Context>;

// Where or with what a task can be done. Tasks and projects refer to a context by its uuid and
// keep a copy of its name; the context table keeps those copies in step. A context has a manual
// position (wire key "pos") and the grouping chosen for its task list ("group_by").
class Context : public QVObject
{
public:
    Context() = default;

    // Base keys, then "name" and "group_by" (texts; anything else reads as none) and "pos".
    bool initWithDictionay(const nlohmann::json &dict) override;
    // Base keys, "name" and "group_by" (null when none) and "pos".
    nlohmann::json toDictionary() const override;
    // The JSON text of the dictionary form.
    QString description() const override;

    bool isContext() const override { return true; }

    // ---- Pasteboard form (KWPasteboard) ----
    // Offered under the types of a plain string; the list names the stored context.
    QStringList writableTypesForPasteboard() const;
    // "QVKeyObjectUUID" only. The type does not change it.
    QVariantMap pasteboardPropertyListForType(const QString &type) const;
    // Plain text (UTF-8 plain text among it).
    static QStringList readableTypesForPasteboard();
    // Always KWPasteboardTypes::ReadingAsPropertyList.
    static qint32 readingOptionsForType(const QString &type);
    // The stored context of the uuid; null when none is stored.
    static ContextPtr fromPasteboardPropertyList(const QVariantMap &propertyList, const QString &type);
    // Editable until it is deleted (a trashed context stays editable).
    bool isEditable() const override;
    // Only the contexts box (type 17) owns contexts, and only those neither trashed, completed,
    // archived nor deleted.
    bool isBelongTo(const QVObject *owner) const override;

    // Another context with the same non-empty uuid, or this very object.
    bool isEqual(const QVObject *other) const;
    bool isMatchObj(const QVObject *other) const { return isEqual(other); }

    // Takes the stored position of this context's row (0 without a row or without a database).
    void reloadPosition();

    // The fields a local save writes when they changed (see QVObject).
    enum Field : quint32 { FieldTitle = FirstOwnField, FieldGroupBy };
    QString title() const { return m_title; }
    void setTitle(const QString &title) { setField(m_title, title, FieldTitle); }
    QString groupBy() const { return m_groupBy; }
    void setGroupBy(const QString &groupBy) { setField(m_groupBy, groupBy, FieldGroupBy); }

private:
    QString m_title;
    QString m_groupBy;
};
