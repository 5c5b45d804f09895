#pragma once

#include <QString>
#include <QStringList>

#include <nlohmann/json_fwd.hpp>

// Plain values boxed as the numbers that wire dictionaries and statement parameters hold.
nlohmann::json i2N(qint64 value);
nlohmann::json longlong2N(qint64 value);
nlohmann::json ulonglong2N(quint64 value);   // stays unsigned (update sequence numbers)
nlohmann::json b2N(bool value);              // a JSON boolean
// Decimal text without grouping: "42", "-3".
QString i2S(qint64 value);

// The user's first preferred language in the short form the rest of the program compares
// against: "en", "ja", "zh-Hans", "zh-Hant", … A locale name that carries a region but no script
// (as POSIX names always do: "ja-JP", "en-US") stands for the plain language, Chinese by region
// taking its script ("zh-CN", "zh-SG" → "zh-Hans"; "zh-TW", "zh-HK", "zh-MO" → "zh-Hant"). A name
// that names its script is kept as it stands, so "zh-Hans-CN" stays distinct from "zh-Hans".
// "C" and "POSIX" read as "en".
QString getCurrentLanguage();
bool isLanguageJapanese();   // exactly "ja"
bool isLanguageZhHans();     // exactly "zh-Hans"
bool isLanguageEnglish();    // neither of the two
// Replaces the system's preferred languages (in Qt's form, as QLocale::uiLanguages() gives
// them) for tests; an empty list follows the system again.
void setPreferredLanguagesOverride(const QStringList &languages);

// Whether the platform delivers reminders as desktop notifications.
bool isMountainLionOrLater();
// Whether a desktop notification server is running or can be started on the session bus.
bool supportUserNotification();

// The MIME type recorded for files with the extension ("png" → "image/png");
// "application/octet-stream" when there is none.
QString KWContentTypeForPathExtension(const QString &extension);
