/*
 * Translates key combinations from their stored glyph form into readable names. shown() splits the
 * text into leading modifier glyphs and the key, then joins what modifiers() and key() give for
 * them; one modifier table serves both directions.
 */
#include "QVKeyNames.h"

#include "QVGlobalHotKeys.h"

#include <QHash>

namespace {
struct Modifier
{
    QChar glyph;
    quint32 flag;
    const char *name;
};

// In the order they are shown.
constexpr Modifier shownModifiers[] = {
    {QChar(0x2303), QVGlobalHotKeys::controlFlag, "Ctrl"},
    {QChar(0x2325), QVGlobalHotKeys::optionFlag, "Alt"},
    {QChar(0x2318), QVGlobalHotKeys::commandFlag, "Super"},
    {QChar(0x21E7), QVGlobalHotKeys::shiftFlag, "Shift"},
};
} // namespace

QString QVKeyNames::modifiers(quint32 flags)
{
    QString names;
    for (const Modifier &modifier : shownModifiers) {
        if (flags & modifier.flag)
            names += QLatin1String(modifier.name) + QLatin1Char('+');
    }
    return names;
}

QString QVKeyNames::key(const QString &tableName)
{
    static const QHash<QString, QString> names{
        {QStringLiteral("␣"), QStringLiteral("Space")},   {QStringLiteral("↑"), QStringLiteral("Up")},
        {QStringLiteral("↓"), QStringLiteral("Down")},    {QStringLiteral("←"), QStringLiteral("Left")},
        {QStringLiteral("→"), QStringLiteral("Right")},   {QStringLiteral("ESC"), QStringLiteral("Esc")},
        {QStringLiteral("DEL"), QStringLiteral("Backspace")}, {QStringLiteral("TAB"), QStringLiteral("Tab")},
        {QStringLiteral("ENTER"), QStringLiteral("Return")}, {QStringLiteral("↵"), QStringLiteral("Return")},
        {QStringLiteral("⌦"), QStringLiteral("Delete")},
    };
    // A key without an entry, such as "M", is shown under its own name.
    return names.value(tableName, tableName);
}

QString QVKeyNames::shown(const QString &stored)
{
    // Collecting the glyphs as flags gives the names a fixed order: "⇧⌥␣" yields the shift and
    // option flags, the rest "␣", and so "Alt+Shift+Space". The first character that is no
    // modifier glyph starts the key.
    quint32 flags = 0;
    qsizetype i = 0;
    for (; i < stored.size(); ++i) {
        quint32 flag = 0;
        for (const Modifier &modifier : shownModifiers) {
            if (stored.at(i) == modifier.glyph)
                flag = modifier.flag;
        }
        if (!flag)
            break;
        flags |= flag;
    }
    const QString rest = stored.mid(i);
    return modifiers(flags) + (rest.isEmpty() ? QString() : key(rest));
}
