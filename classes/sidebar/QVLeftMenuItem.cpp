/*
 * Builds the sidebar's row items and translates between menu item types and box type numbers.
 * Headers, boxes and groups are looked up by type in fixedRows, while child rows take their uuid
 * and title from the entity passed in; both ways end in setImages when the row has images. The two
 * static conversions are switches of their own that do not read the table, so a changed box number
 * has to be changed in each place. The remaining methods answer questions from the item's type
 * alone, except description, which walks down the children.
 */
#include "QVLeftMenuItem.h"

#include "Context.h"
#include "Filter.h"
#include "Goal.h"
#include "Project.h"
#include "QVLocalizedKeys.h"
#include "QVLocalizedString.h"
#include "QVLog.h"

namespace {
// titleKey is a localization key, turned into text only when an item is built. Tomorrow has no
// imageStem although it has images, because its name depends on the date.
struct FixedRow
{
    qint32 type;
    const char *titleKey;
    const char *imageStem; // nullptr: no images
    qint32 boxType;
};

// Headers, boxes and groups. Child rows come only from the entity constructors.
constexpr FixedRow fixedRows[] = {
    {QVLeftMenuItemCollectHeader, lskey_collect_uppercase, nullptr, 0},
    {QVLeftMenuItemFocusHeader, lskey_focus_uppercase, nullptr, 0},
    {QVLeftMenuItemInbox, lskey_inbox, "icon-leftbox-inbox", 2},
    {QVLeftMenuItemToday, lskey_today, "icon-leftbox-today", 3},
    {QVLeftMenuItemNext, lskey_next, "icon-leftbox-next", 5},
    {QVLeftMenuItemWaiting, lskey_waiting, "icon-leftbox-waiting", 8},
    {QVLeftMenuItemCompleted, lskey_completed, "icon-leftbox-completed", 9},
    {QVLeftMenuItemTrash, lskey_trash, "icon-leftbox-trash", 10},
    {QVLeftMenuItemTomorrow, lskey_tomorrow, nullptr, 4},
    {QVLeftMenuItemScheduled, lskey_scheduled, "icon-leftbox-scheduled", 6},
    {QVLeftMenuItemSomeday, lskey_someday, "icon-leftbox-someday", 7},
    {QVLeftMenuItemProjects, lskey_projects_uppercase, nullptr, 12},
    {QVLeftMenuItemContexts, lskey_contexts_uppercase, nullptr, 17},
    {QVLeftMenuItemGoals, lskey_goals_uppercase, nullptr, 15},
    {QVLeftMenuItemFilters, lskey_filters_uppercase, nullptr, 19},
};

// Returns a pointer into the static table, or nullptr for a type without a row, such as separators
// and child rows.
const FixedRow *fixedRow(qint32 type)
{
    for (const FixedRow &row : fixedRows) {
        if (row.type == type)
            return &row;
    }
    return nullptr;
}
} // namespace

QVLeftMenuItem::QVLeftMenuItem(qint32 type, const QVDate &tomorrow)
    : m_type(type)
{
    // A type without a row keeps just its type: title, box type and images stay as the members
    // were initialized.
    const FixedRow *row = fixedRow(type);
    if (!row)
        return;
    m_title = QVLocalizedString(row->titleKey);
    m_boxType = row->boxType;
    if (type == QVLeftMenuItemTomorrow) {
        // An invalid date falls back to the real tomorrow. The day becomes part of the image name,
        // so the 5th gives "icon-leftbox-tomorrow5-ori" and "-sel". It is read once, when the item
        // is built.
        const QVDate day = tomorrow.isValid() ? tomorrow : QVDate::tomorrow();
        setImages(QStringLiteral("icon-leftbox-tomorrow%1").arg(day.dayOfMonth()));
    } else if (row->imageStem) {
        setImages(QString::fromLatin1(row->imageStem));
    }
}

// A single project has box type 11, distinct from 12 for the Projects group. The child numbers 11,
// 14, 16 and 18 have no case in boxType2MenuItemType, so they must not be passed to it.
QVLeftMenuItem::QVLeftMenuItem(const Project &project)
    : m_type(QVLeftMenuItemProject), m_boxType(11), m_uuid(project.uuid()), m_title(project.title())
{
    setImages(QStringLiteral("icon-leftbox-project"));
}

QVLeftMenuItem::QVLeftMenuItem(const Context &context)
    : m_type(QVLeftMenuItemContext), m_boxType(16), m_uuid(context.uuid()), m_title(context.title())
{
    setImages(QStringLiteral("icon-leftbox-context"));
}

QVLeftMenuItem::QVLeftMenuItem(const Goal &goal)
    : m_type(QVLeftMenuItemGoal), m_boxType(14), m_uuid(goal.uuid()), m_title(goal.title())
{
    setImages(QStringLiteral("icon-leftbox-goal"));
}

QVLeftMenuItem::QVLeftMenuItem(const Filter &filter)
    : m_type(QVLeftMenuItemFilter), m_boxType(18), m_uuid(filter.uuid()), m_title(filter.title())
{
    setImages(QStringLiteral("icon-leftbox-filter"));
}

QVLeftMenuItemPtr QVLeftMenuItem::separatorItem()
{
    // The type constructor would find no row for a separator, so the item is created empty and
    // only its type is set.
    QVLeftMenuItemPtr item(new QVLeftMenuItem);
    item->m_type = QVLeftMenuItemSeparator;
    return item;
}

void QVLeftMenuItem::setImages(const QString &stem)
{
    // The plain and highlighted names differ only in their suffix, so both images must exist under
    // the same stem.
    m_imageName = stem + QStringLiteral("-ori");
    m_highlightedImageName = stem + QStringLiteral("-sel");
}

qint32 QVLeftMenuItem::menuItemType2BoxType(qint32 menuItemType)
{
    switch (menuItemType) {
    case QVLeftMenuItemCollectHeader:
    case QVLeftMenuItemFocusHeader:
    case QVLeftMenuItemFilters:
    case QVLeftMenuItemSeparator:
        return 0;
    case QVLeftMenuItemInbox: return 2;
    case QVLeftMenuItemToday: return 3;
    case QVLeftMenuItemNext: return 5;
    case QVLeftMenuItemWaiting: return 8;
    case QVLeftMenuItemCompleted: return 9;
    case QVLeftMenuItemTrash: return 10;
    case QVLeftMenuItemTomorrow: return 4;
    case QVLeftMenuItemScheduled: return 6;
    case QVLeftMenuItemSomeday: return 7;
    case QVLeftMenuItemProjects: return 12;
    case QVLeftMenuItemContexts: return 17;
    case QVLeftMenuItemGoals: return 15;
    default:
        // Child row types also end here, as they have no case above: the call is logged and
        // answered with Today's 3. Callers should convert only fixed rows.
        QVLogError(QStringLiteral("unknown menuItem type:%1, redirect to Today").arg(menuItemType));
        return 3;
    }
}

// Inverse of menuItemType2BoxType for the numbers listed: 8 gives Waiting, and Waiting gives 8
// again. The 0 that the other method returns for headers and separators has no way back; it is
// logged as unknown.
qint32 QVLeftMenuItem::boxType2MenuItemType(qint32 boxType)
{
    switch (boxType) {
    case 2: return QVLeftMenuItemInbox;
    case 3: return QVLeftMenuItemToday;
    case 4: return QVLeftMenuItemTomorrow;
    case 5: return QVLeftMenuItemNext;
    case 6: return QVLeftMenuItemScheduled;
    case 7: return QVLeftMenuItemSomeday;
    case 8: return QVLeftMenuItemWaiting;
    case 9: return QVLeftMenuItemCompleted;
    case 10: return QVLeftMenuItemTrash;
    case 12: return QVLeftMenuItemProjects;
    case 15: return QVLeftMenuItemGoals;
    case 17: return QVLeftMenuItemContexts;
    default:
        QVLogError(QStringLiteral("unknown box type:%1").arg(boxType));
        return 0;
    }
}

bool QVLeftMenuItem::expandable() const
{
    return m_type == QVLeftMenuItemProjects || m_type == QVLeftMenuItemContexts || m_type == QVLeftMenuItemGoals
           || m_type == QVLeftMenuItemFilters;
}

bool QVLeftMenuItem::isChildItem() const
{
    return m_type == QVLeftMenuItemProject || m_type == QVLeftMenuItemContext || m_type == QVLeftMenuItemGoal
           || m_type == QVLeftMenuItemFilter;
}

bool QVLeftMenuItem::acceptMoveItemIn() const
{
    switch (m_type) {
    case QVLeftMenuItemCollectHeader:
    case QVLeftMenuItemFocusHeader:
    case QVLeftMenuItemProjects:
    case QVLeftMenuItemContexts:
    case QVLeftMenuItemGoals:
    case QVLeftMenuItemFilters:
    case QVLeftMenuItemFilter:
    case QVLeftMenuItemSeparator:
        return false;
    // Rows accept by default, including single projects, contexts and goals; a new type that must
    // refuse items has to be listed above.
    default:
        return true;
    }
}

QString QVLeftMenuItem::description() const
{
    QStringList children;
    // Each child describes itself in turn, so the text covers the whole subtree; the children must
    // not form a cycle, or this would not end.
    for (const QVLeftMenuItemPtr &child : m_children)
        children << (child ? child->description() : QStringLiteral("(null)"));
    // The three texts go into one arg call, which replaces them in a single pass, so a title
    // containing "%4" is not mistaken for a placeholder.
    return QStringLiteral("type:%1, boxType:%2, title:%3, uuid:%4, children:(%5)")
        .arg(m_type)
        .arg(m_boxType)
        .arg(m_title, m_uuid.isNull() ? QStringLiteral("(null)") : m_uuid, children.join(QStringLiteral(", ")));
}
