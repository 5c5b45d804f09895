#pragma once

#include <QList>
#include <QString>
#include <QVariantMap>
#include <Qt>

// Names the keys of a recorded hot key for display, and carries each named key to what X11 and
// Qt call it. A hot key is stored by its virtual key code (the US layout's code of the key, a
// 16-bit number); this fixed table of 63 keys gives each code a name ("ESC", "F1", "A", "␣", "↑",
// ...), the X11 key symbol a grab looks its key code up by, and the Qt key of a menu shortcut. A
// code outside the table has no name, no key symbol and no Qt key. Stateless.
class KeyCodeHelper
{
public:
    struct Row
    {
        QString name;
        quint16 keyCode;
        quint32 keySym;
    };

    // The rows in their fixed order (escape, F1-F7, the number row, the letter rows, the arrows).
    static const QList<Row> &rows();
    // A new map of every row's name to its key code.
    static QVariantMap dic();
    // The row's name, or "" for a code outside the table.
    static QString getStringByKeyCode(quint16 keyCode);
    // The row's X11 key symbol (the unshifted one: "a", not "A"), or 0.
    static quint32 keySymByKeyCode(quint16 keyCode);
    // The key code of the row with that X11 key symbol (either case of a letter); -1 when none.
    static int keyCodeByKeySym(quint32 keySym);
    // The Qt key of the row (Qt::Key_S for "S", Qt::Key_Escape for "ESC"), or 0.
    static int qtKeyByKeyCode(quint16 keyCode);
    // F1 to F7: the keys a hot key may use without Ctrl, Alt or Super.
    static bool isFunctionKey(quint16 keyCode);

    // The code of a cleared hot key: no key has it.
    static constexpr quint16 clearedKeyCode = 1000;
};
