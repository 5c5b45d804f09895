#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The longest text quick add takes, in characters as QString counts them (UTF-16 code units): a
// line typed or pasted into the quick-add window, the Inbox's quick-add line or a page's task
// input, a line handed in over the session bus (SmartAdd) or by a start with --add, and a text
// handed in to become a task (AddSelection, --add-selection). Every one of them is checked with
// QVQuickAddLengthRefusal before anything is parsed or stored; a longer text is refused whole.
inline constexpr qsizetype QVQuickAddMaximumLength = 100000;

// Why the text cannot be added for its length: a message that names the limit, or "" when the
// text is within it.
QString QVQuickAddLengthRefusal(QStringView text);
// The same for a text of `length` characters.
QString QVQuickAddLengthRefusal(qsizetype length);
