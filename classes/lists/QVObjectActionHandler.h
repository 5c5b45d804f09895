#pragma once

#include "QVObjectActionMenu.h"

#include <QUrl>

#include <functional>
#include <optional>

class QVItemEditDelegate;

// Carries out the entries of the row context menu that need no list: copying a title or a task's
// comments, mailing the comments, the now flag, and the goal, project, context, tag and priority
// picks. Every change goes through the rule services with the observer given at construction,
// which hears each saved object as an edit. The list's own entries (edit, delete, untrash,
// convert, activate, deactivate) stay with the list (handles() answers false for them).
//
// The picks work on the objects the entry carries, in order. A task's repeat rule and reminders
// are loaded before it is saved. An archived task ends a goal, project, context or tag pick (the
// objects before it stay changed); the now flag and the priority pass over archived and trashed
// tasks. A name with no live row changes nothing: a project pick ends, a goal or context pick
// passes over the objects it would have set. A sixth tag is refused with a message that ends
// the pick. Main thread only.
class QVObjectActionHandler
{
public:
    using UrlOpener = std::function<bool(const QUrl &)>;

    // The observer is not owned and must outlive the handler (null: nobody hears the edits).
    explicit QVObjectActionHandler(QVItemEditDelegate *observer = nullptr);

    // Opens the comments mail; by default QDesktopServices::openUrl.
    void setUrlOpener(UrlOpener opener) { m_urlOpener = std::move(opener); }

    static bool handles(QVObjectAction action);
    // Carries out the choice; false for an action this class does not take.
    bool perform(const QVObjectActionChoice &choice);

    // The title of the first object (a task, project or goal; empty text for anything else) to
    // the clipboard; nothing without objects.
    void copyTitle(const QList<QVObjectPtr> &objects) const;
    // The comments text of the task to the clipboard (empty text without a signed-in user id).
    void copyComments(const TaskPtr &task) const;
    // Opens a new mail with the task's title as subject and its comments under a signature line;
    // false when it could not be opened.
    bool emailComments(const TaskPtr &task) const;

    void setNow(const QList<QVObjectPtr> &objects, bool now);
    void pickPriority(const QList<QVObjectPtr> &objects, qint64 priority);
    void pickTag(const QVObjectActionChoice &choice);
    void pickContext(const QVObjectActionChoice &choice);
    void pickProject(const QVObjectActionChoice &choice);
    void pickGoal(const QVObjectActionChoice &choice);

    // The task's comments, oldest first, each "<author>\n<content>\n\n"; the signed-in user as
    // "<account name>(<e-mail>)", others by their contact's name or "unknown_contact". None (and
    // an "[ERROR]" line) without a signed-in user id.
    static std::optional<QString> commentsText(const TaskPtr &task);
    // "mailto:?subject=<title>&BODY=<signature and comments>", both percent-encoded.
    static QUrl commentsMailUrl(const TaskPtr &task);

private:
    QVItemEditDelegate *m_observer;
    UrlOpener m_urlOpener;

    enum class NameKind { Goal, Context };

    bool save(const QVObjectPtr &object);
    void pickName(const QVObjectActionChoice &choice, NameKind kind);
};
