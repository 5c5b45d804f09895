#pragma once

#include "QVObject.h"

#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QWidget;
class Task;
class QVItemEditorWindowDelegate;

// What the task edit window's fields hold when Save is pressed.
struct QVTaskEditFields
{
    // The title field's text as typed.
    QString title;
    // False for a received or sent task: its notes and links stay as they are.
    bool notesEditable = true;
    // When the notes are editable: the notes text to store, setting the copy's local attachments
    // from the links of the notes view.
    std::function<QString(Task &copy)> notesFromView;
    // The token fields' contents in field order.
    QStringList projectTokens;
    QStringList contextTokens;
    QStringList tagTokens;
    // The assignee tokens: the token text and the contact's e-mail carried with it (empty when
    // the token names no known contact).
    struct Assignee
    {
        QString text;
        QString email;
    };
    QList<Assignee> assignees;
    // The auto-complete check box.
    bool autoComplete = false;
    // The stored task as the window took it; null for a new task. With it, save writes only what
    // the user changed since then onto the task as it is stored now, and a project, context or
    // tag name the window showed from the start makes nothing.
    std::shared_ptr<const Task> opened;
};

// Save of the task edit window up to its closing: checks the limits, turns the typed project,
// context and tag names into references (making what does not exist yet), stores the working
// copy and sends it to the assignee. Messages go through QVAlertUtils.
//
// Every check (the lengths of title, notes, project and context name, and the assignee) runs
// before anything is made or stored, so a refused save leaves no new project or context behind.
// Main thread only.
class QVTaskEditSave
{
public:
    QVTaskEditSave() = delete;

    // True when the task was stored (and sent, when it has an assignee) and the window may close.
    // Projects and contexts made on the way are told to `delegate` (may be null) with `editor`
    // and EditTypeCreated, a completed project reopened for the task with EditTypeUncompleted;
    // the task itself is told by the window after this returns. On false the window stays open
    // with `copy` as far as the save got (title and notes set; once stored, project, context and
    // tags applied too). With `fields.opened`, the fields the user changed (those in which `copy`
    // differs from it) go onto the stored task as it is now, which keeps every other field, its
    // trash and completion included; `copy` becomes that task. A task no longer stored is stored
    // from `copy`. The tags are shaped by applyTagsInfo's rule alone: an untouched field's tags
    // are stored cleaned by it when it changes them, and otherwise stay as stored.
    static bool save(Task &copy, const QVTaskEditFields &fields, QWidget *editor,
                     QVItemEditorWindowDelegate *delegate);

    // ---- The steps of save ----
    // The project field: the first token's trimmed name becomes the task's project: an open
    // project of that name, else the first completed one that is neither archived nor trashed
    // (reopened, unless the task is already in it), else a new one (told to `delegate`). An inbox
    // task becomes next and leaves its goal. An empty field takes the task out of its project.
    // False, after the message, only for a name over MaxProjectNameLength. When the project
    // cannot be reopened or made, the task keeps its project.
    static bool applyProjectInfo(Task &task, const QStringList &tokens, QWidget *editor,
                                 QVItemEditorWindowDelegate *delegate);
    // The context field: the first token's trimmed name becomes the task's context (a live one
    // of that name, else a new one told to `delegate`); an empty field clears it. False, after
    // the message, only for a name over MaxContextNameLength.
    static bool applyContextInfo(Task &task, const QStringList &tokens, QWidget *editor,
                                 QVItemEditorWindowDelegate *delegate);
    // The tags field: trimmed names of 1 to MaxTagLength characters, each name once, the first
    // MaxTags of them; names without a live tag are stored as tags.
    static void applyTagsInfo(Task &task, const QStringList &tokens);
    // The assignee's e-mail: the first token's own e-mail, or for a token without one the
    // address in its "name (e-mail)" text; null when there is no token or the address is not
    // a valid one of a stored contact.
    static QString getAssignee(const QList<QVTaskEditFields::Assignee> &assignees);
    // Whether the field holds an assignee token at all.
    static bool hasAssignee(const QList<QVTaskEditFields::Assignee> &assignees);

    // The first token trimmed of white space and newlines; empty for an empty field.
    static QString firstName(const QStringList &tokens);

    static constexpr qsizetype MaxTitleLength = 255;
    static constexpr qsizetype MaxProjectNameLength = 255;
    static constexpr qsizetype MaxContextNameLength = 30;
    static constexpr qsizetype MaxTagLength = 30;
    static constexpr qsizetype MaxTags = 5;
};
