#pragma once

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
// The property list is carried as the text of an XML property list.
class KWPasteboard
{
public:
    KWPasteboard() = delete;

    // The private type that marks a drag as the application's own.
    static inline const QString TypePrivate = QStringLiteral("com.brightfen.pasteboardtype");
    // Plain text, and plain text in UTF-8, which is a kind of plain text.
    static inline const QString TypeText = QStringLiteral("text/plain");
    static inline const QString TypeUTF8PlainText = QStringLiteral("text/plain;charset=utf-8");

    // Reading option: the content of a type is a property list.
    static constexpr qint32 ReadingAsPropertyList = 2;

    // The types a plain string is offered under.
    static QStringList typesForString() { return {TypeUTF8PlainText, TypeText}; }
    // Whether content of `type` may be read where `accepted` is asked for: the same type, or
    // UTF-8 plain text where plain text is asked for.
    static bool typeConformsTo(const QString &type, const QString &accepted);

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

    // ---- The property list of an entity ----
    // Keys of the list.
    static inline const QString KeyRepeatNo = QStringLiteral("repeatNo");
    static inline const QString KeyGroupName = QStringLiteral("groupName");
    static inline const QString KeySubgroupName = QStringLiteral("subgroupName");
    static inline const QString KeyContextPosition = QStringLiteral("contextPosition");

    // What a list names, and where the dragged row was shown. Texts absent from the list are
    // null, an absent context position is 0.
    struct Item
    {
        QString uuid;
        QString repeatNo;
        QString groupName;
        QString subgroupName;
        qint64 contextPosition = 0;
    };
    // The list that names an entity by its uuid alone.
    static QVariantMap propertyListWithUUID(const QString &uuid);
    // The list of a row placed in a list: uuid, repeat number, group and subgroup (each left out
    // while null or empty) and the context position (always written).
    static QVariantMap propertyListWithPlacement(const Item &item);
    // Reads a list; texts and numbers of another kind count as absent.
    static Item itemFromPropertyList(const QVariantMap &propertyList);
};
