#pragma once

#include "KWPasteboardTypes.h"

#include <QMimeData>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

#include <memory>
#include <optional>

// The application's own drags of tasks, projects, contexts, goals and subtasks, over Qt's
// QMimeData. What travels is not the entity's data but a small property list that names it; the
// drop target looks the entity up again, so it always works on the stored state.
//
// An entity class T that can be dragged provides:
//   QStringList writableTypesForPasteboard() const;                   types it is offered under
//   QVariantMap pasteboardPropertyListForType(const QString &) const;   the property list
//   static QStringList readableTypesForPasteboard();                  types it is read from
//   static qint32 readingOptionsForType(const QString &);             ReadingAsPropertyList
//   static std::shared_ptr<T> fromPasteboardPropertyList(const QVariantMap &, const QString &type);
//
// The property list (KWPasteboardTypes) is carried as the text of an XML property list.
class KWPasteboard : public KWPasteboardTypes
{
public:
    KWPasteboard() = delete;

    // Writes the property list under each of `types` and under the private type.
    static bool writePropertyList(QMimeData &mimeData, const QVariantMap &propertyList, const QStringList &types);
    // The property list under the first of `acceptedTypes` that the data offers (directly or by a
    // conforming type), and the accepted type it was read for; none when no such type is offered
    // or its content is no property-list dictionary.
    static std::optional<QVariantMap> readPropertyList(const QMimeData &mimeData, const QStringList &acceptedTypes,
                                                       QString *readType = nullptr);

    // Puts an entity on the data under its writable types and the private type.
    template <class T>
    static bool writeObject(QMimeData &mimeData, const T &object)
    {
        const QStringList types = object.writableTypesForPasteboard();
        return writePropertyList(mimeData, object.pasteboardPropertyListForType(types.value(0)), types);
    }
    // The stored entity of class T that the data names; null when the data holds none of T's
    // readable types or names no stored entity.
    template <class T>
    static std::shared_ptr<T> readObject(const QMimeData &mimeData)
    {
        QString type;
        const std::optional<QVariantMap> list = readPropertyList(mimeData, T::readableTypesForPasteboard(), &type);
        if (!list || T::readingOptionsForType(type) != ReadingAsPropertyList)
            return {};
        return T::fromPasteboardPropertyList(*list, type);
    }
};
