#pragma once

#include <QString>

// The text of a localization key in the language of the system, from the string tables compiled
// into the program (":/strings/<language>.json", English as the fallback table). A key that no
// table has shows as the key itself. Tables are found through the "strings:" search path
// (QDir::searchPaths), which starts with ":/strings"; each is read once, on its first use.
QString QVLocalizedString(const QString &key);
// The same for a key constant of QVLocalizedKeys.h (UTF-8 text, such as lskey_today).
QString QVLocalizedString(const char *key);

// The language whose table answers lookups, such as "en". Tests may pin it.
QString QVLocalizedStringLanguage();
void QVLocalizedStringSetLanguage(const QString &language);   // empty: follow the system again
