/*
 * Builds one fixed table tying a stored key code to its display name and X11 key symbol, and
 * answers lookups by scanning it. The Qt key is not stored but computed from the key symbol, so a
 * new row whose symbol lies outside Latin-1 also needs a branch in qtKeyByKeyCode.
 */
#include "KeyCodeHelper.h"

namespace {
// X11 key symbols of the named keys (the Latin-1 ones equal their character).
constexpr quint32 xkEscape = 0xff1b, xkBackSpace = 0xff08, xkTab = 0xff09, xkReturn = 0xff0d, xkLeft = 0xff51,
                  xkUp = 0xff52, xkRight = 0xff53, xkDown = 0xff54, xkF1 = 0xffbe;
// Indexed by function key number minus one: F3 is entry 2, code 99. The literal 7 in buildRows and
// in qtKeyByKeyCode has to match its length.
constexpr quint16 firstFunctionCodes[] = {122, 120, 99, 118, 96, 97, 98};

QList<KeyCodeHelper::Row> buildRows()
{
    QList<KeyCodeHelper::Row> rows;
    auto add = [&rows](const QString &name, quint16 code, quint32 sym) { rows.append({name, code, sym}); };
    // The row shows the character as given but keeps the unshifted symbol: 'Q' is named "Q" with
    // symbol 0x71, the code of 'q'.
    auto ch = [&add](char c, quint16 code) {
        const char lower = (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
        add(QString(QLatin1Char(c)), code, quint32(uchar(lower)));
    };
    add(QStringLiteral("ESC"), 53, xkEscape);
    // The F key symbols are consecutive: i = 4 gives "F5", code 96 and symbol 0xffbe + 4 = 0xffc2.
    for (int i = 0; i < 7; ++i)
        add(QStringLiteral("F%1").arg(i + 1), firstFunctionCodes[i], xkF1 + quint32(i));
    const struct { char c; quint16 code; } printable1[] = {
        {'`', 50}, {'1', 18}, {'2', 19}, {'3', 20}, {'4', 21}, {'5', 23}, {'6', 22}, {'7', 26}, {'8', 28}, {'9', 25},
        {'0', 29}, {'-', 27}, {'=', 24}};
    for (const auto &p : printable1)
        ch(p.c, p.code);
    add(QStringLiteral("DEL"), 51, xkBackSpace);
    add(QStringLiteral("TAB"), 48, xkTab);
    const struct { char c; quint16 code; } printable2[] = {
        {'Q', 12}, {'W', 13}, {'E', 14}, {'R', 15}, {'T', 17}, {'Y', 16}, {'U', 32}, {'I', 34}, {'O', 31}, {'P', 35},
        {'[', 33}, {']', 30}, {'\\', 42}, {'A', 0}, {'S', 1}, {'D', 2}, {'F', 3}, {'G', 5}, {'H', 4}, {'J', 38},
        {'K', 40}, {'L', 37}, {';', 41}, {'\'', 39}};
    for (const auto &p : printable2)
        ch(p.c, p.code);
    add(QStringLiteral("ENTER"), 36, xkReturn);
    const struct { char c; quint16 code; } printable3[] = {
        {'Z', 6}, {'X', 7}, {'C', 8}, {'V', 9}, {'B', 11}, {'N', 45}, {'M', 46}, {',', 43}, {'.', 47}, {'/', 44}};
    for (const auto &p : printable3)
        ch(p.c, p.code);
    add(QStringLiteral("␣"), 49, 0x20);
    add(QStringLiteral("↑"), 126, xkUp);
    add(QStringLiteral("↓"), 125, xkDown);
    add(QStringLiteral("←"), 123, xkLeft);
    add(QStringLiteral("→"), 124, xkRight);
    return rows;
}

// The pointer stays valid after the call because it points into the static table, which is never
// changed once built.
const KeyCodeHelper::Row *rowByCode(quint16 keyCode)
{
    for (const KeyCodeHelper::Row &row : KeyCodeHelper::rows())
        if (row.keyCode == keyCode)
            return &row;
    return nullptr;
}
} // namespace

const QList<KeyCodeHelper::Row> &KeyCodeHelper::rows()
{
    static const QList<Row> table = buildRows();
    return table;
}

QVariantMap KeyCodeHelper::dic()
{
    // The map sorts by name, so the order of the rows is lost here.
    QVariantMap map;
    for (const Row &row : rows())
        map.insert(row.name, row.keyCode);
    return map;
}

QString KeyCodeHelper::getStringByKeyCode(quint16 keyCode)
{
    const Row *row = rowByCode(keyCode);
    return row ? row->name : QString(QLatin1String(""));
}

quint32 KeyCodeHelper::keySymByKeyCode(quint16 keyCode)
{
    const Row *row = rowByCode(keyCode);
    return row ? row->keySym : 0;
}

int KeyCodeHelper::keyCodeByKeySym(quint32 keySym)
{
    // Rows hold lower-case symbols, so 'S' (0x53) becomes 0x73 before the comparison.
    if (keySym >= 'A' && keySym <= 'Z')
        keySym += 'a' - 'A';
    for (const Row &row : rows())
        if (row.keySym == keySym)
            return row.keyCode;
    // Not 0, since 0 is the real key code of "A".
    return -1;
}

int KeyCodeHelper::qtKeyByKeyCode(quint16 keyCode)
{
    const Row *row = rowByCode(keyCode);
    if (!row)
        return 0;
    const quint32 sym = row->keySym;
    if (sym < 0x100)   // Latin-1: Qt's key is the upper-case character
        return (sym >= 'a' && sym <= 'z') ? int(sym - 'a' + 'A') : int(sym);
    // Relies on Qt numbering its F keys consecutively too: 0xffc0 is F1 plus 2, hence Qt::Key_F3.
    if (sym >= xkF1 && sym < xkF1 + 7)
        return Qt::Key_F1 + int(sym - xkF1);
    switch (sym) {
    case xkEscape: return Qt::Key_Escape;
    case xkBackSpace: return Qt::Key_Backspace;
    case xkTab: return Qt::Key_Tab;
    case xkReturn: return Qt::Key_Return;
    case xkLeft: return Qt::Key_Left;
    case xkUp: return Qt::Key_Up;
    case xkRight: return Qt::Key_Right;
    case xkDown: return Qt::Key_Down;
    default: return 0;
    }
}

bool KeyCodeHelper::isFunctionKey(quint16 keyCode)
{
    for (quint16 code : firstFunctionCodes)
        if (code == keyCode)
            return true;
    return false;
}
