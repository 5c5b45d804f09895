#pragma once

#include "QVEnums.h"
#include "QVObject.h"
#include "Task.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>

class QMenu;
class QWidget;

// What an entry of a list row's context menu asks its target to do.
enum class QVObjectAction {
    None,
    Edit,
    Untrash,
    Convert,
    Delete,
    Activate,
    Deactivate,
    SetNow,
    UnsetNow,
    PickProject,
    PickContext,
    PickGoal,
    PickTag,
    PickPriority,
    CopyTitle,
    CopyComments,
    EmailComments,
    // Offered only to a target that takes them (see describe()).
    Dump,    // the object's full description (its dictionary form as JSON) to the clipboard
    Share,   // the object's title to a sharing service
};

// One chosen entry as the target receives it: its action, its title (the picked name), whether it
// showed a check mark (the name is already set on every object), the picked priority (0 to 3,
// PickPriority only), the objects it acts on and the picked sharing service (the index of
// QVSharingViewController::Service, Share only).
struct QVObjectActionChoice
{
    QVObjectAction action = QVObjectAction::None;
    QString title;
    bool checked = false;
    qint64 priority = -1;
    QList<QVObjectPtr> objects;
    int service = -1;
};

// One line of the menu: an action, a sub-menu (its own title and its entries) or a separator.
struct QVObjectActionEntry
{
    enum class Kind { Action, Submenu, Separator };

    Kind kind = Kind::Action;
    QString title;
    QVObjectAction action = QVObjectAction::None;
    bool checked = false;
    bool enabled = true;
    qint64 priority = -1;
    int service = -1;
    // The objects the entry acts on: the first object for Edit, Convert, Copy title, Dump and the
    // share entries; the task
    // for the comment entries; the collected objects of the kind for a pick; else every object.
    QList<QVObjectPtr> objects;
    // A sub-menu's own name ("GoalMenu", "ProjectMenu", "ContextMenu", "TagMenu", "Priority",
    // "Comments", "ShareMenu"), the built QMenu's object name; the parent entry shows `title`.
    QString menuTitle;
    QList<QVObjectActionEntry> children;

    QVObjectActionChoice choice() const { return {action, title, checked, priority, objects, service}; }
};

// What the menu reads besides the objects: the cached name lists, the box of a task and whether
// a task has comments.
struct QVObjectActionMenuSource
{
    QStringList goalNames;
    QStringList projectNames;
    QStringList contextNames;
    QStringList tagNames;
    std::function<QVBoxType(const TaskPtr &)> boxOf;
    std::function<bool(const TaskPtr &)> hasComments;

    // The signed-in user's: QVGlobalData's names, QVBizTask's box, the comment table.
    static QVObjectActionMenuSource current();
};

// The context menu of list rows (tasks, projects, contexts, goals), computed once from the
// selected objects as a plain description, and the QMenu made from a description. Main thread
// only.
class QVObjectActionMenu
{
public:
    enum class Mode { Normal, Processing };
    // Which actions the target takes; an entry whose action it does not take shows disabled.
    using Handles = std::function<bool(QVObjectAction)>;
    using Triggered = std::function<void(const QVObjectActionChoice &)>;

    QVObjectActionMenu() = delete;

    // The entries for the objects in the order given (row order; null objects are left out):
    // empty for no object, an archived single task or project, or an object of another kind.
    // A single task, project or goal that offers Copy title also gets "Copy as JSON" (Dump) and
    // the Share sub-menu (one entry per sharing service) after it, but only when `handles` is
    // given and takes them: the lists' menu offers neither.
    static QList<QVObjectActionEntry> describe(const QList<QVObjectPtr> &objects, Mode mode,
                                               const QVObjectActionMenuSource &source,
                                               const Handles &handles = nullptr);

    // A menu with the entries; a triggered entry calls `triggered` with its choice from the
    // event loop, once the menu's own handling of the key or click has ended (the command may
    // take the menu's list away or ask a question). Without a parent the caller owns the menu
    // (for a popup: Qt::WA_DeleteOnClose, then popup()).
    static QMenu *build(const QList<QVObjectActionEntry> &entries, const Triggered &triggered, QWidget *parent = nullptr);
};
