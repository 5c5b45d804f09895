#pragma once

#include <QString>
#include <QtGlobal>

// Key combinations as this desktop writes them: the modifiers by name in the order Ctrl, Alt,
// Super, Shift, each followed by "+", then the key by name ("Ctrl+Super+M", "Space"). The hot
// keys are stored in their older form (the glyphs ⌃ ⌥ ⇧ ⌘ of the modifiers, ⌘ being Super, then
// the key as the key-code table names it: "⌃⌘M"); only what is shown is named.
namespace QVKeyNames {

// The modifiers of QVGlobalHotKeys flag bits, each followed by "+" ("Ctrl+Super+").
QString modifiers(quint32 flags);
// A key as the key-code table names it ("M", "␣", "ENTER") or a key glyph, by its name ("M",
// "Space", "Return").
QString key(const QString &tableName);
// A stored combination ("⌃⌘M") as it is shown ("Ctrl+Super+M"); empty stays empty.
QString shown(const QString &stored);

} // namespace QVKeyNames
