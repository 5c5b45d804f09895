#pragma once

#include <QString>
#include <QStringView>
#include <QtGlobal>

// The longest text quick add takes, in characters as QString counts them (UTF-16 code units): a
// line typed or pasted into the quick-add window, the Inbox's quick-add line or a page's task
// input, a line handed in over the session bus (SmartAdd) or by a start with --add, a text handed
// in to become a task (AddSelection, --add-selection) and the clipboard's text made a task. Every
// one of them is checked with QVQuickAddLengthRefusal before anything is parsed or stored; a
// longer text is refused whole. Within it every road keeps the whole text: a title too long for a
// task's title goes whole into its notes, and the notes a text fills on the way in hold at most
// the notes limit less one (10,000 characters less one).
inline constexpr qsizetype QVQuickAddMaximumLength = 9999;

// Why the text cannot be added for its length: a message that names the limit, or "" when the
// text is within it.
QString QVQuickAddLengthRefusal(QStringView text);
// The same for a text of `length` characters.
QString QVQuickAddLengthRefusal(qsizetype length);
