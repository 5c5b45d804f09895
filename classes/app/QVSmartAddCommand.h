#pragma once

#include <QString>

// Another program's quick-add line: the session bus's SmartAdd and the start option --add. The
// line is stored silently, as the quick-add window stores it on Return (parsed; the project,
// context and tags it names found or created; announced to the open windows). Main thread only.
class QVSmartAddCommand
{
public:
    struct Result
    {
        QString uuid;    // the stored task's, on success
        QString error;   // why nothing was stored, otherwise
        bool ok() const { return error.isEmpty(); }
    };

    // Refused while nobody is signed in with an open store (the login window is asked for), for
    // a line longer than quick add takes (nothing is parsed), a blank line, a line that names no title or whose dates conflict with its project, and when
    // the store refuses the task.
    static Result perform(const QString &line);
};
