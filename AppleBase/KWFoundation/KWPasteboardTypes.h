#pragma once

#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <QtGlobal>

// What the application's own drags of tasks, projects, contexts, goals and subtasks carry: the
// types they are offered under and the small property list that names the dragged entity. The
// entities describe themselves with it; KWPasteboard (in the kit) puts the list on QMimeData and
// reads it back.
class KWPasteboardTypes
{
public:
    KWPasteboardTypes() = delete;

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
