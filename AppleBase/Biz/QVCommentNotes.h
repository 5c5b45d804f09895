#pragma once

#include "TaskComment.h"

#include <QList>
#include <QString>

// The comments of a task as one plain text, for the notes of what is made from the task: each
// comment's content, a newline, then its author (the localized "me" for the signed-in user, a
// cached contact's name, else the localized "unknown_contact"), two spaces and its creation time
// in the account's date-and-time format; blocks joined by two newlines. Null, after an error line,
// without a signed-in user id; empty for no comments.
QString QVFormatCommentsForNotes(const QList<TaskCommentPtr> &comments);
