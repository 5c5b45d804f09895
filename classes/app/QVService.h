#pragma once

#include <QString>

#include <memory>

class Task;

// Text selected in another program as a new task: the session bus's AddSelection, the start
// option --add-selection and the desktop file's action. The text (the primary selection when none
// is given) becomes the notes of a new Inbox task, not yet stored, opened in the main window's task
// editor for the user to finish. Main thread only.
class QVService
{
public:
    // The task of a selected text: all-day, in the Inbox, the trimmed text as its notes (at most
    // the description limit less one). Null for a blank text.
    static std::shared_ptr<Task> taskFromSelection(const QString &text);
    // Opens the editor for the text's task (closing any open popup first) and brings the main
    // window forward. "" when the editor opened or the text was blank; the reason when nobody is
    // signed in with an open store (the login window is asked for), the text is longer than quick
    // add takes, or no main window stands.
    static QString addToQuorva(const QString &text);
    // The desktop's primary selection, or the clipboard's text where there is no selection.
    static QString selectedText();
};
