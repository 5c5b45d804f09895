#pragma once

#include <QString>

// Texts from the service or another person as they are shown.

// List rows and notices draw such texts cut to this many UTF-16 units, so that a title of
// megabytes cannot hold up the drawing.
constexpr qsizetype QVDisplayTextLimit = 10000;
// The text as far as it is shown: cut to QVDisplayTextLimit, never inside a surrogate pair.
QString stringForDisplay(const QString &text);

// A tool tip that shows the text as it stands: tool tips read a text that looks like markup as
// markup, so the text goes in escaped inside markup.
QString plainTextToolTip(const QString &text);
