#pragma once

#include "QVDate.h"

#include <QList>
#include <QString>
#include <QtGlobal>

#include <memory>

class Context;
class Filter;
class Goal;
class Project;

// The kinds of sidebar rows. 20 is not used.
enum QVLeftMenuItemType : qint32 {
    QVLeftMenuItemCollectHeader = 1,
    QVLeftMenuItemFocusHeader = 2,
    QVLeftMenuItemInbox = 3,
    QVLeftMenuItemToday = 4,
    QVLeftMenuItemNext = 5,
    QVLeftMenuItemWaiting = 6,
    QVLeftMenuItemCompleted = 7,
    QVLeftMenuItemTrash = 8,
    QVLeftMenuItemTomorrow = 9,
    QVLeftMenuItemScheduled = 10,
    QVLeftMenuItemSomeday = 11,
    QVLeftMenuItemProjects = 12,
    QVLeftMenuItemProject = 13,
    QVLeftMenuItemContexts = 14,
    QVLeftMenuItemContext = 15,
    QVLeftMenuItemGoals = 16,
    QVLeftMenuItemGoal = 17,
    QVLeftMenuItemFilters = 18,
    QVLeftMenuItemFilter = 19,
    QVLeftMenuItemSeparator = 21,
};

class QVLeftMenuItem;
using QVLeftMenuItemPtr = std::shared_ptr<QVLeftMenuItem>;

// One row of the main window's sidebar: a header, a box, a separator, a group (Projects, Goals,
// Contexts, Filters) with its child rows, or one such child. It carries what the row shows and
// what it stands for; a child row holds only the id of its project, context, goal or filter, and
// the sidebar looks the stored object up again when it needs it. Made once per rebuild of the
// sidebar and not changed afterwards, apart from a group's children set right after it is made.
class QVLeftMenuItem
{
public:
    // Title, images and box type of a header, box or group type; any other type gets the empty
    // title, no images and box type 0. The Tomorrow images carry tomorrow's day of the month,
    // taken from `tomorrow` (the real tomorrow when invalid).
    explicit QVLeftMenuItem(qint32 type, const QVDate &tomorrow = QVDate());
    explicit QVLeftMenuItem(const Project &project);
    explicit QVLeftMenuItem(const Context &context);
    explicit QVLeftMenuItem(const Goal &goal);
    explicit QVLeftMenuItem(const Filter &filter);
    static QVLeftMenuItemPtr separatorItem();

    // Box type of a menu item type; an unknown type logs and gives Today (3).
    static qint32 menuItemType2BoxType(qint32 menuItemType);
    // Menu item type of a box type; an unknown box type logs and gives 0.
    static qint32 boxType2MenuItemType(qint32 boxType);

    qint32 type() const { return m_type; }
    qint32 boxType() const { return m_boxType; }
    QString uuid() const { return m_uuid; }
    QString title() const { return m_title; }
    QString imageName() const { return m_imageName; }
    QString highlightedImageName() const { return m_highlightedImageName; }
    // The child rows of a group; empty for every other row.
    const QList<QVLeftMenuItemPtr> &children() const { return m_children; }
    void setChildren(const QList<QVLeftMenuItemPtr> &children) { m_children = children; }

    // A group row (Projects, Goals, Contexts, Filters).
    bool expandable() const;
    // A project, context, goal or filter row.
    bool isChildItem() const;
    // Whether things dropped on the row can go there: every box row and the project, context and
    // goal rows.
    bool acceptMoveItemIn() const;
    bool isHeader() const { return m_type == QVLeftMenuItemCollectHeader || m_type == QVLeftMenuItemFocusHeader; }
    bool isSeparator() const { return m_type == QVLeftMenuItemSeparator; }

    QString description() const;

private:
    QVLeftMenuItem() = default;
    void setImages(const QString &stem);

    qint32 m_type = 0;
    qint32 m_boxType = 0;
    QString m_uuid;
    QString m_title;
    QString m_imageName;
    QString m_highlightedImageName;
    QList<QVLeftMenuItemPtr> m_children;
};
