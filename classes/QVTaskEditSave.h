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
};

// Save of the task edit window up to its closing: checks the limits, turns the typed project,
// context and tag names into references (making what does not exist yet), stores the working
// copy and sends it to the assignee. Messages go through QVAlertUtils.
class QVTaskEditSave
{
public:
    QVTaskEditSave() = delete;

    // True when the task was stored (and sent, when it has an assignee) and the window may close.
    // Projects and contexts made on the way are told to `delegate` (may be null) with `editor`
    // and EditTypeCreated; the task itself is told by the window after this returns.
    static bool save(Task &copy, const QVTaskEditFields &fields, QWidget *editor,
                     QVItemEditorWindowDelegate *delegate);
};
